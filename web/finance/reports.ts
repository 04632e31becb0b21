// Rows of the financial report: per chosen store, each employee's sum of the
// chosen payment types of the month.
import type { IsoMonth } from '../shared/domain/dates';
import type { Employee, FinancialEntry } from '../shared/domain/records';
import { amountOf, monthEntries, type PaymentType } from './payroll';

export const REPORT_TYPES: ReadonlyArray<{ key: PaymentType; label: string }> = [
  { key: 'salary', label: 'Pagamento de salário' },
  { key: 'advance', label: 'Pagamento de adiantamento' },
  { key: 'vacation', label: 'Férias' },
  { key: 'severance', label: 'Verbas rescisórias' },
];

/** Plain character-code order, as the documents have always sorted stores. */
export const codeOrder = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/**
 * Older or migrated records may have no store: they group under the empty
 * name, shown as "Sem loja", so their pay is in every store-grouped figure.
 */
export const NO_STORE_TITLE = 'Sem loja';
export const storeKey = (e: Employee): string => (typeof e.store === 'string' ? e.store : '');
export const storeTitle = (store: string): string => store || NO_STORE_TITLE;

/** The distinct stores of the listed employees ("" for those without one). */
export function reportStores(employees: Employee[]): string[] {
  const set = new Set<string>();
  for (const e of employees) set.add(storeKey(e));
  return [...set].sort(codeOrder);
}

/**
 * The store choice after the stores on offer changed: the chosen ones that
 * still exist, or all of them when none is left. A choice of no store made by
 * hand therefore lasts until the offer changes.
 */
export function reconcileStoreChoice(chosen: string[], stores: string[]): string[] {
  const kept = stores.filter((s) => chosen.includes(s));
  return kept.length ? kept : [...stores];
}

export interface ReportRow {
  employee: Employee;
  entry?: FinancialEntry;
  value: number;
}

export interface ReportGroup {
  store: string;
  rows: ReportRow[];
  total: number;
}

export function rowValue(entry: FinancialEntry | undefined, types: PaymentType[]): number {
  return types.reduce((sum, type) => sum + amountOf(entry, type), 0);
}

export interface ReportFigures {
  /** One group per chosen store, in store order, holding its rows with a value above 0. */
  groups: ReportGroup[];
  /** The month entries of the chosen stores' employees (the last one per employee), for the cards. */
  cardEntries: FinancialEntry[];
}

/** The groups of the chosen stores and the entries behind the cards, in one pass over the employees. */
export function reportFigures(
  employees: Employee[], entries: FinancialEntry[], period: IsoMonth, stores: string[], types: PaymentType[],
): ReportFigures {
  const byEmployee = monthEntries(entries, period);
  const chosen = new Set(stores);
  const groups = new Map<string, ReportGroup>();
  for (const store of reportStores(employees)) if (chosen.has(store)) groups.set(store, { store, rows: [], total: 0 });
  const cardEntries: FinancialEntry[] = [];
  for (const employee of employees) {
    const group = groups.get(storeKey(employee));
    if (!group) continue;
    const entry = byEmployee.get(employee.id);
    if (!entry) continue;
    cardEntries.push(entry);
    const value = rowValue(entry, types);
    if (value > 0) {
      group.rows.push({ employee, entry, value });
      group.total += value;
    }
  }
  return { groups: [...groups.values()], cardEntries };
}
