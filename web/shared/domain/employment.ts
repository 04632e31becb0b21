// Whether an employee belonged to the staff on some day of a period. Documents
// about a past period list whoever was employed then, not who is employed today.
import { isIsoDate, type IsoDate } from './dates';
import type { Employee } from './records';
import { isTerminated, terminationDay } from './termination';

/**
 * Admitted on or before the period's last day and not terminated before its
 * first day. Without a termination date an inactive employee counts as gone.
 */
export function employedDuring(employee: Employee, start: IsoDate, end: IsoDate): boolean {
  if (isIsoDate(employee.hiredAt) && employee.hiredAt > end) return false;
  const terminated = terminationDay(employee);
  if (terminated) return terminated >= start;
  return !isTerminated(employee, start);
}
