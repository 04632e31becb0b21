// The records the application keeps: one state slice each, written through to
// local storage on every change and, in server mode, kept in step with the
// server's state document.
import { useCallback, useEffect, useMemo, useRef, useState, type Dispatch, type MutableRefObject, type SetStateAction } from 'react';
import type { FinancialEntry, Occurrence, TaxGuide } from '../shared/domain/records';
import { KEYS, loadLocalDb, readCompanyCnpjs, readList, readStores, reportStorageProblem } from './storage';
import { useWriteThrough } from './writeThrough';
import { useStateSync } from './sync/useStateSync';
import { layOver, useTabSharing } from './sync/tabSharing';
import { notAppliedMessage } from './sync/stateMerge';
import type { StateSlices } from './sync/stateSync';

function initialDatabase() {
  const loaded = loadLocalDb();
  if (loaded.problem) reportStorageProblem(loaded.problem);
  return loaded.db;
}

/** What browser storage keeps of the slices, key by key. */
function storedEntries(s: StateSlices): [string, unknown][] {
  return [
    [KEYS.db, { employees: s.employees, events: s.events }],
    [KEYS.stores, s.stores],
    [KEYS.taxCompanies, s.stores],
    [KEYS.positions, s.positions],
    [KEYS.unregisteredReasons, s.unregisteredReasons],
    [KEYS.occurrences, s.occurrences],
    [KEYS.financialEntries, s.financialEntries],
    [KEYS.taxEntries, s.taxEntries],
    [KEYS.companyCnpjs, s.companyCnpjs],
  ];
}

/** Writes a slice through to storage whenever it changes, and once at mount. */
function useSliceWrite<T>(schedule: (key: string, value: T) => void, key: string, value: T) {
  useEffect(() => schedule(key, value), [schedule, key, value]);
}

type SliceName = keyof StateSlices;

/**
 * One data slice. A page computes a new value from the one it showed; when a
 * load or a merge changed the slice after that render, the page's change is
 * laid over the slice as it is now instead of replacing it. `replace` is the
 * plain setter for values the sync sets itself.
 */
function useSlice<K extends SliceName>(
  name: K, initial: () => StateSlices[K], context: MutableRefObject<StateSlices | null>, notify: MutableRefObject<(text: string) => void>,
) {
  const [value, replace] = useState<StateSlices[K]>(initial);
  const shown = useRef(value);
  shown.current = value;
  const set = useCallback((next: SetStateAction<StateSlices[K]>) => {
    if (typeof next === 'function') return replace(next);
    const seen = shown.current;
    replace((current) => {
      if (current === seen || !context.current) return next;
      const merged = layOver(name, seen, next, current, context.current);
      if (merged.notApplied.length) queueMicrotask(() => notify.current(notAppliedMessage(merged.notApplied)));
      return merged.value;
    });
  }, [name, context, notify]);
  return [value, set as Dispatch<SetStateAction<StateSlices[K]>>, replace] as const;
}

export function useAppData(server: boolean, authenticated: boolean) {
  const [db] = useState(initialDatabase);
  const context = useRef<StateSlices | null>(null);
  const notify = useRef<(text: string) => void>(() => undefined);
  const [employees, setEmployees, replaceEmployees] = useSlice('employees', () => db.employees, context, notify);
  const [events, setEvents, replaceEvents] = useSlice('events', () => db.events, context, notify);
  const [stores, setStores, replaceStores] = useSlice('stores', () => readStores(), context, notify);
  const [positions, setPositions, replacePositions] = useSlice('positions', () => readList<string>(KEYS.positions), context, notify);
  const [unregisteredReasons, setUnregisteredReasons, replaceReasons] = useSlice('unregisteredReasons', () => readList<string>(KEYS.unregisteredReasons), context, notify);
  const [occurrences, setOccurrences, replaceOccurrences] = useSlice('occurrences', () => readList<Occurrence>(KEYS.occurrences), context, notify);
  const [financialEntries, setFinancialEntries, replaceFinancial] = useSlice('financialEntries', () => readList<FinancialEntry>(KEYS.financialEntries), context, notify);
  const [taxEntries, setTaxEntries, replaceTax] = useSlice('taxEntries', () => readList<TaxGuide>(KEYS.taxEntries), context, notify);
  const [companyCnpjs, setCompanyCnpjs, replaceCnpjs] = useSlice('companyCnpjs', () => readCompanyCnpjs(), context, notify);
  const slices = useMemo(
    () => ({ employees, events, occurrences, stores, positions, unregisteredReasons, financialEntries, taxEntries, companyCnpjs }),
    [employees, events, occurrences, stores, positions, unregisteredReasons, financialEntries, taxEntries, companyCnpjs],
  );
  context.current = slices;
  const applyFromTab = useCallback((parts: Partial<StateSlices>) => {
    if (parts.employees) replaceEmployees(parts.employees);
    if (parts.events) replaceEvents(parts.events);
    if (parts.occurrences) replaceOccurrences(parts.occurrences);
    if (parts.stores) replaceStores(parts.stores);
    if (parts.positions) replacePositions(parts.positions);
    if (parts.unregisteredReasons) replaceReasons(parts.unregisteredReasons);
    if (parts.financialEntries) replaceFinancial(parts.financialEntries);
    if (parts.taxEntries) replaceTax(parts.taxEntries);
    if (parts.companyCnpjs) replaceCnpjs(parts.companyCnpjs);
  }, []);
  const applyLoaded = useCallback((loaded: StateSlices) => applyFromTab(loaded), [applyFromTab]);
  // Other tabs of this browser write the same keys: their changes are laid over this tab's.
  const write = useTabSharing(slices, applyFromTab, (text) => notify.current(text));
  const writer = useWriteThrough(write);
  const scheduleWrite = writer.schedule;
  // The sync writes slices it sets at once, before it records a newer base beside them.
  const persist = useCallback(
    (next: StateSlices) => {
      for (const [key, value] of storedEntries(next)) scheduleWrite(key, value);
      writer.flush();
    },
    [writer, scheduleWrite],
  );
  const sync = useStateSync(server, authenticated, slices, applyLoaded, persist);
  notify.current = sync.notify;

  const dbValue = useMemo(() => ({ employees, events }), [employees, events]);
  useSliceWrite(scheduleWrite, KEYS.db, dbValue);
  // The store list lives under two keys.
  useSliceWrite(scheduleWrite, KEYS.stores, stores);
  useSliceWrite(scheduleWrite, KEYS.taxCompanies, stores);
  useSliceWrite(scheduleWrite, KEYS.positions, positions);
  useSliceWrite(scheduleWrite, KEYS.unregisteredReasons, unregisteredReasons);
  useSliceWrite(scheduleWrite, KEYS.occurrences, occurrences);
  useSliceWrite(scheduleWrite, KEYS.financialEntries, financialEntries);
  useSliceWrite(scheduleWrite, KEYS.taxEntries, taxEntries);
  useSliceWrite(scheduleWrite, KEYS.companyCnpjs, companyCnpjs);

  return {
    sync,
    employees, setEmployees,
    events, setEvents,
    stores, setStores,
    positions, setPositions,
    unregisteredReasons, setUnregisteredReasons,
    occurrences, setOccurrences,
    financialEntries, setFinancialEntries,
    taxEntries, setTaxEntries,
    companyCnpjs, setCompanyCnpjs,
  };
}
