// Where the shared records reach the pages: each list as the pages can read
// it, and setters that put the unreadable entries back into what is saved.
import { useCallback, useMemo, type Dispatch, type SetStateAction } from 'react';
import type { CompanyCnpjs, Employee, FinancialEntry, Occurrence, RechargeEvent, TaxGuide } from '../shared/domain/records';
import {
  EMPLOYEE_SHAPE, EVENT_SHAPE, FINANCIAL_ENTRY_SHAPE, OCCURRENCE_SHAPE, TAX_GUIDE_SHAPE, cnpjsWithUnreadable, readCnpjs, readRecords, readTexts,
  withUnreadable, type ReadList,
} from './readState';
import type { useAppData } from './useAppData';

type AppData = ReturnType<typeof useAppData>;
type Setter<T> = Dispatch<SetStateAction<T>>;

const readEmployees = (list: unknown) => readRecords<Employee>(list, EMPLOYEE_SHAPE);
const readEvents = (list: unknown) => readRecords<RechargeEvent>(list, EVENT_SHAPE);
const readOccurrences = (list: unknown) => readRecords<Occurrence>(list, OCCURRENCE_SHAPE);
const readFinancialEntries = (list: unknown) => readRecords<FinancialEntry>(list, FINANCIAL_ENTRY_SHAPE);
const readTaxEntries = (list: unknown) => readRecords<TaxGuide>(list, TAX_GUIDE_SHAPE);

function useReadableList<T>(value: T[], set: Setter<T[]>, read: (list: unknown) => ReadList<T>): [ReadList<T>, Setter<T[]>] {
  const view = useMemo(() => read(value), [value, read]);
  const setReadable = useCallback<Setter<T[]>>(
    (action) =>
      set((previous) => {
        const { readable, unreadable } = read(previous);
        const next = typeof action === 'function' ? (action as (list: T[]) => T[])(readable) : action;
        return withUnreadable(next, unreadable);
      }),
    [set, read],
  );
  return [view, setReadable];
}

/** The frame's records as the pages see them, and how many entries could not be read. */
export function useReadableData(data: AppData) {
  const [employees, setEmployees] = useReadableList(data.employees, data.setEmployees, readEmployees);
  const [events, setEvents] = useReadableList(data.events, data.setEvents, readEvents);
  const [occurrences, setOccurrences] = useReadableList(data.occurrences, data.setOccurrences, readOccurrences);
  const [financialEntries, setFinancialEntries] = useReadableList(data.financialEntries, data.setFinancialEntries, readFinancialEntries);
  const [taxEntries, setTaxEntries] = useReadableList(data.taxEntries, data.setTaxEntries, readTaxEntries);
  const [stores, setStores] = useReadableList(data.stores, data.setStores, readTexts);
  const [positions, setPositions] = useReadableList(data.positions, data.setPositions, readTexts);
  const [unregisteredReasons, setUnregisteredReasons] = useReadableList(data.unregisteredReasons, data.setUnregisteredReasons, readTexts);
  const cnpjs = useMemo(() => readCnpjs(data.companyCnpjs), [data.companyCnpjs]);
  const { setCompanyCnpjs: setAllCnpjs } = data;
  const setCompanyCnpjs = useCallback<Setter<CompanyCnpjs>>(
    (action) =>
      setAllCnpjs((previous) => {
        const { readable, unreadable } = readCnpjs(previous);
        const next = typeof action === 'function' ? action(readable) : action;
        return cnpjsWithUnreadable(next, unreadable);
      }),
    [setAllCnpjs],
  );
  const lists = [employees, events, occurrences, financialEntries, taxEntries, stores, positions, unregisteredReasons];
  const unreadableCount = lists.reduce((sum, list) => sum + list.unreadable.length, 0) + Object.keys(cnpjs.unreadable).length;
  return {
    sync: data.sync,
    unreadableCount,
    employees: employees.readable, setEmployees,
    events: events.readable, setEvents,
    stores: stores.readable, setStores,
    positions: positions.readable, setPositions,
    unregisteredReasons: unregisteredReasons.readable, setUnregisteredReasons,
    occurrences: occurrences.readable, setOccurrences,
    financialEntries: financialEntries.readable, setFinancialEntries,
    taxEntries: taxEntries.readable, setTaxEntries,
    companyCnpjs: cnpjs.readable, setCompanyCnpjs,
  };
}
