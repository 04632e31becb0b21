// Which employees and occurrences one month of the occurrences page shows, and
// the per-employee counts that the monthly documents print. Pure functions.
import { firstDayOfMonth, lastDayOfMonth, type IsoMonth } from '../../shared/domain/dates';
import { occurrencesByEmployee, sickNoteDays, type Employee, type Occurrence, type OccurrenceType } from '../../shared/domain/records';
import { employedDuring } from '../../shared/domain/employment';

export const ALL_STORES = 'Todas';

/**
 * The employees employed on at least one day of the month, in the given
 * order: admitted on or before its last day and not terminated before its
 * first day. A document for March built in April still holds whoever left on
 * 31 March, and nobody hired in April.
 */
export function employedInMonth(employees: Employee[], month: IsoMonth): Employee[] {
  const first = firstDayOfMonth(month);
  const last = lastDayOfMonth(month);
  return employees.filter((e) => employedDuring(e, first, last));
}

/** "Todas" and the distinct stores, in plain code-unit order. */
export function storeOptions(employees: Employee[]): string[] {
  const stores = new Set<string>();
  for (const e of employees) if (e.store) stores.add(e.store);
  return [ALL_STORES, ...[...stores].sort()];
}

export function inStore(employees: Employee[], store: string): Employee[] {
  return store === ALL_STORES ? employees : employees.filter((e) => e.store === store);
}

/**
 * Whom the recording form offers: the given employees of the store who were
 * employed during the month, so that what is recorded shows in the month's
 * list (someone admitted after the month has no place in it).
 */
export function pickableForMonth(employees: Employee[], store: string, month: IsoMonth): Employee[] {
  return employedInMonth(inStore(employees, store), month);
}

/**
 * The month's occurrences of the given employees, latest first; equal dates
 * keep their recorded order.
 */
export function occurrencesOfMonth(items: Occurrence[], employees: Employee[], month: IsoMonth): Occurrence[] {
  const ids = new Set(employees.map((e) => e.id));
  return items
    .filter((o) => typeof o.date === 'string' && o.date.startsWith(month) && ids.has(o.employeeId))
    .sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : 0));
}

export function countOfType(occurrences: Occurrence[], type: OccurrenceType): number {
  return occurrences.reduce((n, o) => (o.type === type ? n + 1 : n), 0);
}

export interface EmployeeMonthSummary {
  employee: Employee;
  faults: number;
  certificates: number;
  delays: number;
  warnings: number;
  vacations: number;
  holidays: number;
  vouchers: number;
  certificateDays: number;
  /** Minutes late in the month: hours × 60 + minutes of every late arrival. */
  minutes: number;
}

const whole = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

/** One summary per employee, in the given order, employees without occurrences included. */
export function summarize(employees: Employee[], monthOccurrences: Occurrence[]): EmployeeMonthSummary[] {
  const byEmployee = occurrencesByEmployee(monthOccurrences);
  return employees.map((employee) => {
    const own = byEmployee.get(employee.id) ?? [];
    const summary: EmployeeMonthSummary = {
      employee,
      faults: 0, certificates: 0, delays: 0, warnings: 0, vacations: 0, holidays: 0, vouchers: 0,
      certificateDays: 0, minutes: 0,
    };
    for (const o of own) {
      switch (o.type) {
        case 'Falta': summary.faults++; break;
        case 'Atestado': summary.certificates++; summary.certificateDays += sickNoteDays(o); break;
        case 'Atraso': summary.delays++; summary.minutes += whole(o.hours) * 60 + whole(o.minutes); break;
        case 'Aviso': summary.warnings++; break;
        case 'Férias': summary.vacations++; break;
        case 'Feriado trabalhado': summary.holidays++; break;
        case 'Vale': summary.vouchers++; break;
      }
    }
    return summary;
  });
}

/** "MM/YYYY" of a month, as the document headers print it. */
export function monthNumeric(month: IsoMonth): string {
  return `${month.slice(5, 7)}/${month.slice(0, 4)}`;
}
