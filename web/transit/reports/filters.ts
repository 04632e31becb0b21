// What the transit reports hold: the plan rows of the month narrowed by store,
// employee and recharge days, and the counts both documents print. Pure.
import { formatDateBR, todayIso, type IsoDate } from '../../shared/domain/dates';
import { type PlannedRecharge } from '../../shared/domain/records';
import { formatShortDate } from '../../shared/domain/format';

export const ALL_STORES = 'Todas';
export const ALL_EMPLOYEES = 'Todos';

export interface TransitReportFilters {
  store: string;
  employee: string;
  /** "YYYY-MM-DD" or empty. */
  start: IsoDate;
  end: IsoDate;
}

export const NO_FILTERS: TransitReportFilters = { store: ALL_STORES, employee: ALL_EMPLOYEES, start: '', end: '' };

const distinctSorted = (values: string[]) => [...new Set(values.filter(Boolean))].sort();

/** The stores of the rows, by character code. */
export function storeOptions(rows: PlannedRecharge[]): string[] {
  return distinctSorted(rows.map((r) => r.store));
}

/** The names of the rows of the chosen store (of all rows for "Todas"), by character code. */
export function employeeOptions(rows: PlannedRecharge[], store: string): string[] {
  return distinctSorted(rows.filter((r) => store === ALL_STORES || r.store === store).map((r) => r.employee));
}

/**
 * The filters as they act: a store or a name that the options no longer offer
 * (another month, another filter in the top bar) counts as "all", which is
 * also what its select shows.
 */
export function effectiveFilters(rows: PlannedRecharge[], filters: TransitReportFilters): TransitReportFilters {
  const store = storeOptions(rows).includes(filters.store) ? filters.store : ALL_STORES;
  const employee = employeeOptions(rows, store).includes(filters.employee) ? filters.employee : ALL_EMPLOYEES;
  return { ...filters, store, employee };
}

export function filterRows(rows: PlannedRecharge[], filters: TransitReportFilters): PlannedRecharge[] {
  return rows.filter(
    (r) =>
      (filters.store === ALL_STORES || r.store === filters.store) &&
      (filters.employee === ALL_EMPLOYEES || r.employee === filters.employee) &&
      (!filters.start || r.rechargeDate >= filters.start) &&
      (!filters.end || r.rechargeDate <= filters.end),
  );
}

export const amountOf = (row: PlannedRecharge) => (typeof row.amount === 'number' && Number.isFinite(row.amount) ? row.amount : 0);

export interface TransitReportCounts {
  records: number;
  total: number;
  late: number;
  recharged: number;
}

export function reportCounts(rows: PlannedRecharge[]): TransitReportCounts {
  let total = 0;
  let late = 0;
  let recharged = 0;
  for (const r of rows) {
    total += amountOf(r);
    if (r.status === 'Atrasado' || r.status === 'Recarregado atrasado') late += 1;
    if (r.status === 'Recarregado' || r.status === 'Recarregado atrasado') recharged += 1;
  }
  return { records: rows.length, total, late, recharged };
}

/** The line under the PDF's header band. */
export function filterLine(filters: TransitReportFilters): string {
  return [
    `Loja: ${filters.store === ALL_STORES ? 'Todas as lojas' : filters.store}`,
    `Funcionário: ${filters.employee === ALL_EMPLOYEES ? 'Todos os funcionários' : filters.employee}`,
    `De: ${filters.start ? formatShortDate(filters.start) : 'Sem data inicial'}`,
    `Até: ${filters.end ? formatShortDate(filters.end) : 'Sem data final'}`,
  ].join('   |   ');
}

const two = (n: number) => String(n).padStart(2, '0');

/** Local date and time in Brazilian form, "16/03/2026 14:05:09" (built by hand: engines differ in their locale punctuation). */
export function generatedAt(now: Date): string {
  return `${formatDateBR(todayIso(now))} ${two(now.getHours())}:${two(now.getMinutes())}:${two(now.getSeconds())}`;
}
