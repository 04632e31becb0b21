// Tabs of one browser share one copy of the data. Each tab writes its slices
// to browser storage; the others hear of it through the `storage` event and
// lay the change over their own, against what storage held when they last
// wrote or read it, so no tab's write takes away another tab's edits. The
// tabs then hold the same data, and whichever saves first sends them.
import { useCallback, useEffect, useRef } from 'react';
import { SLICES, sliceOf, type SliceName } from '../../shared/domain/slices';
import { writeJson } from '../storage';
import { jsonEqual } from '../../shared/domain/jsonEqual';
import { mergeDocuments } from './stateMerge';
import { buildDocument, slicesFromDocument, type StateSlices } from './stateSync';

type Parts = Partial<StateSlices>;

/** The slices each storage key other tabs follow holds: every slice's first key. */
const TAB_KEYS: Record<string, SliceName[]> = {};
for (const slice of SLICES) (TAB_KEYS[slice.storage[0]] ??= []).push(slice.name);

const isList = (v: unknown): v is unknown[] => Array.isArray(v);
const isPlainObject = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === 'object' && !Array.isArray(v);

/** The slices a stored value holds, or null when it is not one this version writes. */
export function partsOf(key: string, value: unknown): Parts | null {
  const names = TAB_KEYS[key];
  if (!names) return null;
  // A key several slices share holds an object of them; the first must be there, the others read as empty.
  if (names.length > 1) {
    if (!isPlainObject(value) || !isList(value[names[0]])) return null;
    return Object.fromEntries(names.map((n) => [n, isList(value[n]) ? value[n] : []]));
  }
  if (sliceOf(names[0]).kind === 'map') return isPlainObject(value) ? { [names[0]]: value } : null;
  return isList(value) ? { [names[0]]: value } : null;
}

const pick = (slices: StateSlices, names: SliceName[]): Parts => Object.fromEntries(names.map((n) => [n, slices[n]]));

/**
 * Lays another tab's write (`incoming`) over this tab's slices, against
 * `ancestor`, what storage held when this tab last wrote or read the key.
 * Where both tabs changed one record the other tab's stays and this tab's is
 * named.
 */
export function mergeFromOtherTab(names: SliceName[], ancestor: Parts, local: StateSlices, incoming: Parts): { slices: Parts; notApplied: string[] } {
  if (names.every((n) => jsonEqual(local[n], ancestor[n]))) return { slices: pick({ ...local, ...incoming }, names), notApplied: [] };
  const doc = (over: Parts) => buildDocument({ ...local, ...over }, 0, 0);
  const merged = mergeDocuments(doc(ancestor), doc({}), doc(incoming));
  return { slices: pick(slicesFromDocument(merged.document).slices, names), notApplied: merged.notApplied };
}

/**
 * A page's new value of one slice, computed from `shown` (the value it last
 * showed), laid over the slice as it is now: a load or merge that changed
 * the slice in between is kept, not replaced by the page's older copy.
 */
export function layOver<K extends SliceName>(
  name: K, shown: StateSlices[K], mine: StateSlices[K], current: StateSlices[K], context: StateSlices,
): { value: StateSlices[K]; notApplied: string[] } {
  const merged = mergeFromOtherTab([name], { [name]: shown }, { ...context, [name]: mine }, { [name]: current });
  return { value: merged.slices[name] as StateSlices[K], notApplied: merged.notApplied };
}

export const OTHER_TAB_KEPT =
  'Outra aba deste navegador alterou os mesmos registros ao mesmo tempo. Foram mantidas as alterações dela, e estas desta aba não foram aplicadas: ';

/**
 * Follows the other tabs' writes while the frame is mounted. Returns the
 * write for the frame's write-through: it remembers what this tab stored and
 * skips a value storage already holds.
 */
export function useTabSharing(slices: StateSlices, apply: (parts: Parts) => void, notify: (text: string) => void) {
  const shared = useRef(new Map<string, Parts>());
  const latest = useRef(slices);
  latest.current = slices;
  const applyRef = useRef(apply);
  applyRef.current = apply;
  const notifyRef = useRef(notify);
  notifyRef.current = notify;

  const write = useCallback((key: string, value: unknown) => {
    const parts = partsOf(key, value);
    if (parts) {
      const known = shared.current.get(key);
      if (known && TAB_KEYS[key].every((n) => known[n] === parts[n])) return;
      shared.current.set(key, parts);
    }
    writeJson(key, value);
  }, []);

  useEffect(() => {
    const onStorage = (event: StorageEvent) => {
      if (!event.key || event.newValue === null || !TAB_KEYS[event.key]) return;
      let value: unknown;
      try {
        value = JSON.parse(event.newValue);
      } catch {
        return;
      }
      const incoming = partsOf(event.key, value);
      if (!incoming) return;
      const names = TAB_KEYS[event.key];
      const ancestor = shared.current.get(event.key) ?? pick(latest.current, names);
      const merged = mergeFromOtherTab(names, ancestor, latest.current, incoming);
      shared.current.set(event.key, incoming);
      if (merged.notApplied.length) notifyRef.current(`${OTHER_TAB_KEPT}${merged.notApplied.join('; ')}.`);
      if (names.some((n) => merged.slices[n] !== latest.current[n])) applyRef.current(merged.slices);
    };
    window.addEventListener('storage', onStorage);
    return () => window.removeEventListener('storage', onStorage);
  }, []);

  return write;
}
