// Whether an employee still counts on a given day. Once a termination date is
// set only that date decides; `active` and `employmentStatus` keep whatever the
// termination wrote.
import { todayIso } from './dates';
import type { Employee } from './records';

function dayOf(day: Date | string): string {
  return typeof day === 'string' ? day.slice(0, 10) : todayIso(day);
}

export function isTerminated(employee: Employee, day: Date | string = new Date()): boolean {
  if (employee.terminationDate) return employee.terminationDate <= dayOf(day);
  return employee.active === false || employee.employmentStatus === 'Desligado';
}

export function isTerminationPending(employee: Employee, day: Date | string = new Date()): boolean {
  return Boolean(employee.terminationDate) && (employee.terminationDate as string) > dayOf(day);
}
