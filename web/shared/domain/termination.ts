// Whether an employee still counts on a given day. Once a termination date is
// set only that date decides; `active` and `employmentStatus` keep whatever the
// termination wrote.
import { isIsoDate, todayIso } from './dates';
import type { Employee } from './records';

/** The termination date when it is a calendar day; an unreadable one reads as none. */
export function terminationDay(employee: Employee): string {
  return isIsoDate(employee.terminationDate) ? employee.terminationDate : '';
}

function dayOf(day: Date | string): string {
  return typeof day === 'string' ? day.slice(0, 10) : todayIso(day);
}

export function isTerminated(employee: Employee, day: Date | string = new Date()): boolean {
  const date = terminationDay(employee);
  if (date) return date <= dayOf(day);
  return employee.active === false || employee.employmentStatus === 'Desligado';
}

export function isTerminationPending(employee: Employee, day: Date | string = new Date()): boolean {
  const date = terminationDay(employee);
  return date !== '' && date > dayOf(day);
}
