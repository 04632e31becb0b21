// The records the application keeps: one state slice each, written through to
// local storage on every change and, in server mode, kept in step with the
// server's state document.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { CompanyCnpjs, Employee, FinancialEntry, Occurrence, RechargeEvent, TaxGuide } from './domain/records';
import { KEYS, loadLocalDb, readCompanyCnpjs, readList, readStores, reportStorageProblem } from './storage';
import { useWriteThrough } from './writeThrough';
import { useStateSync } from '../session/useStateSync';
import { useTabSharing } from '../session/tabSharing';
import type { StateSlices } from '../session/stateSync';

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

export function useAppData(server: boolean, authenticated: boolean) {
  const [db] = useState(initialDatabase);
  const [employees, setEmployees] = useState<Employee[]>(db.employees);
  const [events, setEvents] = useState<RechargeEvent[]>(db.events);
  const [stores, setStores] = useState<string[]>(() => readStores());
  const [positions, setPositions] = useState<string[]>(() => readList(KEYS.positions));
  const [unregisteredReasons, setUnregisteredReasons] = useState<string[]>(() => readList(KEYS.unregisteredReasons));
  const [occurrences, setOccurrences] = useState<Occurrence[]>(() => readList(KEYS.occurrences));
  const [financialEntries, setFinancialEntries] = useState<FinancialEntry[]>(() => readList(KEYS.financialEntries));
  const [taxEntries, setTaxEntries] = useState<TaxGuide[]>(() => readList(KEYS.taxEntries));
  const [companyCnpjs, setCompanyCnpjs] = useState<CompanyCnpjs>(() => readCompanyCnpjs());
  const slices = useMemo(
    () => ({ employees, events, occurrences, stores, positions, unregisteredReasons, financialEntries, taxEntries, companyCnpjs }),
    [employees, events, occurrences, stores, positions, unregisteredReasons, financialEntries, taxEntries, companyCnpjs],
  );
  const applyLoaded = useCallback((loaded: StateSlices) => {
    setEmployees(loaded.employees);
    setEvents(loaded.events);
    setOccurrences(loaded.occurrences);
    setStores(loaded.stores);
    setPositions(loaded.positions);
    setUnregisteredReasons(loaded.unregisteredReasons);
    setFinancialEntries(loaded.financialEntries);
    setTaxEntries(loaded.taxEntries);
    setCompanyCnpjs(loaded.companyCnpjs);
  }, []);
  const applyFromTab = useCallback((parts: Partial<StateSlices>) => {
    if (parts.employees) setEmployees(parts.employees);
    if (parts.events) setEvents(parts.events);
    if (parts.occurrences) setOccurrences(parts.occurrences);
    if (parts.stores) setStores(parts.stores);
    if (parts.positions) setPositions(parts.positions);
    if (parts.unregisteredReasons) setUnregisteredReasons(parts.unregisteredReasons);
    if (parts.financialEntries) setFinancialEntries(parts.financialEntries);
    if (parts.taxEntries) setTaxEntries(parts.taxEntries);
    if (parts.companyCnpjs) setCompanyCnpjs(parts.companyCnpjs);
  }, []);
  const notify = useRef<(text: string) => void>(() => undefined);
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
