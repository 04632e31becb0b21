// The pending changes as record-level entries: for each record (or name, or
// map key) the user changed since the last document shared with the server,
// the value as edited and the value it was edited from. The entries are a
// few hundred bytes per edit whatever the document's size, so they can be
// written at every change, and at the next start they go on top of the
// server's document as the three-way merge would lay them.
import { jsonEqual } from '../../shared/domain/jsonEqual';
import { SLICES, sliceOf, type SliceName, type StateSlices } from '../../shared/domain/slices';
import { mergeDocuments, type MergeResult } from './stateMerge';
import { buildDocument, slicesFromDocument } from './stateSync';

export interface JournalEntry {
  /** The slice. */
  list: SliceName;
  /** The record's `id` (as `id:…`), the name, or the map key. */
  key: string;
  /** The value as edited; absent when the user removed it. */
  value?: unknown;
  /** The value it was edited from; absent when the user added it. */
  from?: unknown;
}

type Json = Record<string, unknown>;
const isObject = (v: unknown): v is Json => v !== null && typeof v === 'object' && !Array.isArray(v);

export function recordKey(record: unknown): string {
  return isObject(record) && (typeof record.id === 'number' || typeof record.id === 'string') ? `id:${record.id}` : `json:${JSON.stringify(record)}`;
}

// The base's lists stay the same across many edits: their keyed form is kept.
const keyedCache = new WeakMap<object, Map<string, unknown>>();

function keyedList(list: unknown, keyOf: (item: unknown) => string): Map<string, unknown> {
  const cached = Array.isArray(list) ? keyedCache.get(list) : undefined;
  if (cached) return cached;
  const out = new Map<string, unknown>();
  if (Array.isArray(list)) keyedCache.set(list, out);
  if (Array.isArray(list)) for (const item of list) if (!out.has(keyOf(item))) out.set(keyOf(item), item);
  return out;
}

const keyOfKind = (list: SliceName) => (sliceOf(list).kind === 'records' ? recordKey : (name: unknown) => String(name));

function diffKeyed(list: SliceName, before: Map<string, unknown>, after: Map<string, unknown>, out: JournalEntry[]): void {
  for (const [key, value] of after) {
    if (!before.has(key)) out.push({ list, key, value });
    else {
      const from = before.get(key);
      if (from !== value && !jsonEqual(from, value)) out.push({ list, key, value, from });
    }
  }
  for (const [key, from] of before) if (!after.has(key)) out.push({ list, key, from });
}

/** What `latest` changed against `base`, record by record. Unchanged slices (same value) cost nothing. */
export function journalEntries(base: StateSlices, latest: StateSlices): JournalEntry[] {
  const out: JournalEntry[] = [];
  for (const { name, kind } of SLICES) {
    const before = base[name];
    const after = latest[name];
    if (before === after) continue;
    if (kind === 'map') {
      const b = isObject(before) ? before : {};
      const a = isObject(after) ? after : {};
      diffKeyed(name, new Map(Object.entries(b)), new Map(Object.entries(a)), out);
    } else {
      const keyOf = keyOfKind(name);
      diffKeyed(name, keyedList(before, keyOf), keyedList(after, keyOf), out);
    }
  }
  return out;
}

/**
 * The slices with each entry's `value` (or `from`) put in place: an edited
 * record replaces the one of its key where it stands, a new one goes at the
 * end, a removed one leaves.
 */
export function placeEntries(slices: StateSlices, entries: readonly JournalEntry[], side: 'value' | 'from'): StateSlices {
  const out = { ...slices } as Record<SliceName, unknown>;
  const byList = new Map<SliceName, JournalEntry[]>();
  for (const entry of entries) byList.set(entry.list, [...(byList.get(entry.list) ?? []), entry]);
  for (const [list, listEntries] of byList) {
    const wanted = new Map(listEntries.map((e) => [e.key, e]));
    if (sliceOf(list).kind === 'map') {
      const map: Json = { ...(isObject(out[list]) ? (out[list] as Json) : {}) };
      for (const e of listEntries) {
        if (side in e) map[e.key] = e[side];
        else delete map[e.key];
      }
      out[list] = map;
      continue;
    }
    const keyOf = keyOfKind(list);
    const next: unknown[] = [];
    const done = new Set<string>();
    for (const item of Array.isArray(out[list]) ? (out[list] as unknown[]) : []) {
      const key = keyOf(item);
      const entry = wanted.get(key);
      if (!entry || done.has(key)) {
        next.push(item);
        continue;
      }
      done.add(key);
      if (side in entry) next.push(entry[side]);
    }
    for (const e of listEntries) if (!done.has(e.key) && side in e) next.push(e[side]);
    out[list] = next;
  }
  return out as StateSlices;
}

/**
 * Lays the entries over the server's document: where the server still holds
 * what the user edited from (or already holds the edit), the edit goes in;
 * where another computer changed the same record, the server's stays and the
 * edit is named.
 */
export function applyEntries(serverDoc: unknown, entries: readonly JournalEntry[], advanceDays: number): MergeResult {
  const { slices, revision } = slicesFromDocument(serverDoc);
  const base = buildDocument(placeEntries(slices, entries, 'from'), revision, advanceDays, serverDoc);
  const local = buildDocument(placeEntries(slices, entries, 'value'), revision, advanceDays, serverDoc);
  return mergeDocuments(base, local, serverDoc);
}

/** How a notice names an entry's record. */
export function describeEntry(entry: JournalEntry, personOf: (record: unknown) => string): string {
  const slice = sliceOf(entry.list);
  const item = 'value' in entry ? entry.value : entry.from;
  if (slice.kind === 'names') return `"${String(item)}"`;
  if (slice.kind === 'map') return slice.describe?.(entry.key, personOf) ?? entry.key;
  return slice.describe?.(item, personOf) ?? entry.key;
}
