// Paying the settlement of a termination: the employee is marked and the
// severance payment date goes into his payroll entry of the termination month.
import { isIsoDate, todayIso, type IsoDate } from '../shared/domain/dates';
import { terminationDay } from '../shared/domain/termination';
import type { Employee, FinancialEntry } from '../shared/domain/records';
import { entryOf } from '../shared/domain/payrollEntry';

export function recordSettlement(
  employees: Employee[], entries: FinancialEntry[], employeeId: number, paidAt: IsoDate, now: Date,
): { employees: Employee[]; entries: FinancialEntry[] } {
  const employee = employees.find((e) => e.id === employeeId);
  if (!employee) return { employees, entries };
  const period = (employee.terminationDate || paidAt).slice(0, 7);
  const existing = entryOf(entries, employeeId, period);
  const entry: FinancialEntry = existing
    ? { ...existing, severancePaidAt: paidAt }
    : { id: now.getTime() + employeeId, employeeId, period, salary: 0, advance: 0, vacation: 0, severance: 0, severancePaidAt: paidAt };
  return {
    employees: employees.map((e) => (e.id === employeeId ? { ...e, terminationSettlementPaidAt: paidAt } : e)),
    entries: [...entries.filter((e) => !(e.employeeId === employeeId && e.period === period)), entry],
  };
}

/**
 * Whether the settlement of the employee's termination is still open. Only the
 * entry of the termination month counts, so a payment made for an earlier,
 * reverted termination does not settle a new one.
 */
export function isSettlementPending(employee: Employee, entries: FinancialEntry[], today: IsoDate = todayIso()): boolean {
  const date = terminationDay(employee);
  if (!date || employee.terminationSettlementPaidAt) return false;
  const paid = entryOf(entries, employee.id, date.slice(0, 7))?.severancePaidAt;
  return !(isIsoDate(paid) && paid <= today);
}
