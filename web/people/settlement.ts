// Recording a termination settlement payment. Stand-in until the people overview lands.
import type { IsoDate } from '../app/dates';
import type { Employee, FinancialEntry } from '../app/records';

export function recordSettlement(
  employees: Employee[], entries: FinancialEntry[], _employeeId: number, _paidAt: IsoDate, _now: Date,
): { employees: Employee[]; entries: FinancialEntry[] } {
  return { employees, entries };
}
