// "The entry of (employee, month)": every writer keeps one, but a list written
// by an older version or merged from two computers may hold several. The last
// one in the list counts, for the payroll page, the dashboard, the reports,
// the settlement and the receipts alike.
import type { IsoMonth } from './dates';
import type { FinancialEntry } from './records';

/** The payroll entry of an employee and month; with several, the last one. */
export function entryOf(entries: readonly FinancialEntry[], employeeId: number, period: IsoMonth): FinancialEntry | undefined {
  for (let i = entries.length - 1; i >= 0; i -= 1) {
    const e = entries[i];
    if (e.employeeId === employeeId && e.period === period) return e;
  }
  return undefined;
}

/** The entries of one month (in list order) by employee, with the same rule: the last one counts. */
export function entriesByEmployee(monthEntries: readonly FinancialEntry[]): Map<number, FinancialEntry> {
  const map = new Map<number, FinancialEntry>();
  for (const entry of monthEntries) map.set(entry.employeeId, entry);
  return map;
}
