// Three-way merge of the state document. When another computer saved first,
// this computer's changes are laid over the server's document record by
// record, against the last document both had in common: what only one side
// changed is kept, and where both changed the same record the server's
// version stays and the user is told which of their changes were not applied.
import { jsonEqual } from '../../shared/domain/jsonEqual';
import { DOCUMENT_PLACES, type SlicePlace } from '../../shared/domain/slices';

type Json = unknown;
type JsonObject = Record<string, Json>;

export interface MergeResult {
  document: JsonObject;
  /** What the user changed that was not applied, in words, one entry per record. */
  notApplied: string[];
}

const isObject = (value: Json): value is JsonObject => value !== null && typeof value === 'object' && !Array.isArray(value);
const listOf = (value: Json): Json[] => (Array.isArray(value) ? value : []);
const objectOf = (value: Json): JsonObject => (isObject(value) ? value : {});

/**
 * The value both sides end with when base, local and server differ: the side
 * that changed wins; when both changed it differently the server's stays and
 * `conflict` is true.
 */
function pick(base: Json, local: Json, server: Json): { value: Json; conflict: boolean } {
  if (jsonEqual(local, base)) return { value: server, conflict: false };
  if (jsonEqual(server, base) || jsonEqual(local, server)) return { value: local, conflict: false };
  return { value: server, conflict: true };
}

/** Keys of a list's records: the id, numbered when an id repeats so no record is ever folded into another. */
function keyed(list: Json[]): Map<string, Json> {
  const seen = new Map<string, number>();
  const out = new Map<string, Json>();
  for (const record of list) {
    const id = isObject(record) && (typeof record.id === 'number' || typeof record.id === 'string') ? `id:${record.id}` : `json:${JSON.stringify(record)}`;
    const n = seen.get(id) ?? 0;
    seen.set(id, n + 1);
    out.set(`${id}#${n}`, record);
  }
  return out;
}

/** Merges a list of records by `id`; the server's order, then this computer's new records. */
function mergeRecords(base: Json, local: Json, server: Json, describe: (record: Json) => string, notApplied: string[]): Json[] {
  const b = keyed(listOf(base));
  const l = keyed(listOf(local));
  const s = keyed(listOf(server));
  const out: Json[] = [];
  const absent = Symbol('absent');
  const merge = (key: string) => {
    const has = (m: Map<string, Json>) => (m.has(key) ? m.get(key) : absent);
    const { value, conflict } = pick(has(b), has(l), has(s));
    if (conflict) {
      const mine = has(l);
      notApplied.push(mine === absent ? `exclusão de ${describe(has(b))}` : describe(mine));
    }
    if (value !== absent) out.push(value);
  };
  for (const key of s.keys()) merge(key);
  for (const key of l.keys()) if (!s.has(key)) merge(key);
  for (const key of b.keys()) if (!s.has(key) && !l.has(key)) merge(key);
  return out;
}

/** Merges a list of names: additions and removals of both sides. */
function mergeNames(base: Json, local: Json, server: Json): Json[] {
  const b = listOf(base);
  const l = listOf(local);
  const removedHere = new Set(b.filter((name) => !l.includes(name)));
  const out = listOf(server).filter((name) => !removedHere.has(name));
  for (const name of l) if (!b.includes(name) && !out.includes(name)) out.push(name);
  return out;
}

/** Merges an object key by key, each value as a whole. */
function mergeKeys(base: Json, local: Json, server: Json, describe: (key: string) => string, notApplied: string[]): JsonObject {
  const b = objectOf(base);
  const l = objectOf(local);
  const s = objectOf(server);
  const out: JsonObject = {};
  for (const key of new Set([...Object.keys(s), ...Object.keys(l), ...Object.keys(b)])) {
    const { value, conflict } = pick(b[key], l[key], s[key]);
    if (conflict) notApplied.push(describe(key));
    if (value !== undefined) out[key] = value;
  }
  return out;
}

/**
 * A recharge recorded here and one recorded on another computer since the
 * last shared document, for the same employee and month, are one recharge
 * marked twice: the server's stays and this computer's is named.
 */
function dropDoubleRecharges(base: Json, server: Json, merged: Json[], describe: (record: Json) => string, notApplied: string[]): Json[] {
  const idOf = (r: Json) => (isObject(r) ? r.id : undefined);
  const slot = (r: Json) => (isObject(r) ? JSON.stringify([r.employeeId, r.period]) : '');
  const baseIds = new Set(listOf(base).map(idOf));
  const serverIds = new Set(listOf(server).map(idOf));
  const newOnServer = new Set(listOf(server).filter((r) => !baseIds.has(idOf(r))).map(slot));
  return merged.filter((record) => {
    const newHere = !baseIds.has(idOf(record)) && !serverIds.has(idOf(record));
    if (!newHere || !newOnServer.has(slot(record))) return true;
    notApplied.push(describe(record));
    return false;
  });
}

/** A person's name for the records that point at an employee, from every side's employee list. */
function personNames(...documents: JsonObject[]): (record: Json) => string {
  const names = new Map<Json, string>();
  for (const doc of documents) {
    for (const e of listOf(doc.employees)) if (isObject(e) && typeof e.employee === 'string') names.set(e.id, e.employee.trim());
  }
  return (record: Json) => (isObject(record) ? names.get(record.employeeId) ?? 'funcionário sem nome' : 'funcionário sem nome');
}

/**
 * Lays this computer's changes (`local` against `base`) over the server's
 * document. Fields this version does not know are merged as whole values, so
 * they pass through unchanged. The revision is the server's.
 */
export function mergeDocuments(base: Json, local: Json, server: Json): MergeResult {
  const b = objectOf(base);
  const l = objectOf(local);
  const s = objectOf(server);
  const notApplied: string[] = [];
  const personOf = personNames(s, l, b);
  const describe = (place: SlicePlace) => (item: Json) => place.slice.describe?.(item, personOf) ?? String(item);
  /** Merges one list of the document, held in `holders` (base, local, server). */
  const mergePlace = (place: SlicePlace, [bh, lh, sh]: JsonObject[]): Json => {
    const { key } = place;
    if (place.slice.kind === 'records') return mergeRecords(bh[key], lh[key], sh[key], describe(place), notApplied);
    if (place.slice.kind === 'names') return mergeNames(bh[key], lh[key], sh[key]);
    return mergeKeys(bh[key], lh[key], sh[key], describe(place), notApplied);
  };
  const doubles = (place: SlicePlace, [bh, , sh]: JsonObject[], holder: JsonObject) => {
    if (place.slice.onePerEmployeeAndMonth) holder[place.key] = dropDoubleRecharges(bh[place.key], sh[place.key], holder[place.key] as Json[], describe(place), notApplied);
  };
  const topPlaces = DOCUMENT_PLACES.filter((p) => p.at === 'top');
  const settingsPlaces = DOCUMENT_PLACES.filter((p) => p.at === 'settings');
  const document: JsonObject = {};
  const known = new Set<string>(['revision', 'settings', ...topPlaces.map((p) => p.key)]);

  for (const place of topPlaces) document[place.key] = mergePlace(place, [b, l, s]);
  for (const place of topPlaces) doubles(place, [b, l, s], document);
  const others = mergeKeys(
    Object.fromEntries(Object.entries(b).filter(([k]) => !known.has(k))),
    Object.fromEntries(Object.entries(l).filter(([k]) => !known.has(k))),
    Object.fromEntries(Object.entries(s).filter(([k]) => !known.has(k))),
    (key) => `dados "${key}"`,
    notApplied,
  );

  const bs = objectOf(b.settings);
  const ls = objectOf(l.settings);
  const ss = objectOf(s.settings);
  const settingsKnown = new Set<string>(['advanceDays', ...settingsPlaces.map((p) => p.key)]);
  const settings: JsonObject = mergeKeys(
    Object.fromEntries(Object.entries(bs).filter(([k]) => !settingsKnown.has(k))),
    Object.fromEntries(Object.entries(ls).filter(([k]) => !settingsKnown.has(k))),
    Object.fromEntries(Object.entries(ss).filter(([k]) => !settingsKnown.has(k))),
    (key) => `configuração "${key}"`,
    notApplied,
  );
  // The credit delay is this computer's own setting, written at every save.
  if ('advanceDays' in ls || 'advanceDays' in ss) settings.advanceDays = 'advanceDays' in ls ? ls.advanceDays : ss.advanceDays;
  for (const place of settingsPlaces) {
    settings[place.key] = mergePlace(place, [bs, ls, ss]);
    doubles(place, [bs, ls, ss], settings);
  }

  return { document: { ...others, ...document, revision: s.revision, settings }, notApplied };
}

/** The message that tells the user which of their changes another computer's save kept out. */
export function notAppliedMessage(notApplied: string[]): string {
  if (notApplied.length === 0) return '';
  return `Outro computador alterou os mesmos registros ao mesmo tempo. Foram mantidas as alterações dele, e estas suas não foram aplicadas: ${notApplied.join('; ')}.`;
}
