// Which days an employee works, and how many work days a window holds. All
// counting runs on calendar day numbers (never on milliseconds), so a
// daylight-saving change can neither add nor drop a day nor flip the
// alternating "12x36" shifts.

import { dayNumber, fromDayNumber, isIsoDate, type IsoDate } from '../shared/domain/dates';
import { workDaysOf, type Employee } from '../shared/domain/records';

export type ScheduleFields = Pick<Employee, 'scheduleType' | 'scheduleStartDate' | 'hiredAt' | 'workDays'>;

// 1970-01-01, day number 0, was a Thursday.
const weekdayOfNumber = (n: number) => (((n + 4) % 7) + 7) % 7;

/** Day number of the first "12x36" shift; null when every day counts. */
function firstShift(e: ScheduleFields): number | null {
  if (isIsoDate(e.scheduleStartDate)) return dayNumber(e.scheduleStartDate);
  if (isIsoDate(e.hiredAt)) return dayNumber(e.hiredAt);
  return null;
}

/** Bit n set when weekday n is worked. */
function weeklyMask(e: ScheduleFields): number {
  let mask = 0;
  for (const d of workDaysOf(e as Employee)) {
    const n = Number(d);
    if (Number.isInteger(n) && n >= 0 && n <= 6) mask |= 1 << n;
  }
  return mask;
}

const BITS = [0, 1, 1, 2, 1, 2, 2, 3];
const workedPerWeek = (mask: number) => BITS[mask & 7] + BITS[(mask >> 3) & 7] + BITS[(mask >> 6) & 1];

/** The work-day test of one schedule over day numbers, with the schedule read once. */
function workTest(employee: ScheduleFields): (n: number) => boolean {
  if (employee.scheduleType === '12x36') {
    const first = firstShift(employee);
    if (first === null) return () => true;
    return (n) => n >= first && (n - first) % 2 === 0;
  }
  const mask = weeklyMask(employee);
  return (n) => (mask & (1 << weekdayOfNumber(n))) !== 0;
}

// Even numbers in [0, n).
const evensBelow = (n: number) => (n <= 0 ? 0 : Math.floor((n + 1) / 2));

/** Work days of the window [from, to); 0 for an empty or invalid window. */
export function countWorkDays(employee: ScheduleFields, from: IsoDate, to: IsoDate): number {
  return countWorkDaysByNumber(employee, dayNumber(from), dayNumber(to));
}

/** The same count over day numbers (see `dayNumber`), for callers that already hold them. */
export function countWorkDaysByNumber(employee: ScheduleFields, a: number, b: number): number {
  if (!Number.isFinite(a) || !Number.isFinite(b) || b <= a) return 0;
  if (employee.scheduleType === '12x36') {
    const first = firstShift(employee);
    if (first === null) return b - a;
    const lo = Math.max(a - first, 0);
    const hi = b - first;
    return hi <= lo ? 0 : evensBelow(hi) - evensBelow(lo);
  }
  const mask = weeklyMask(employee);
  const weeks = Math.floor((b - a) / 7);
  let count = weeks * workedPerWeek(mask);
  for (let n = a + weeks * 7; n < b; n += 1) if (mask & (1 << weekdayOfNumber(n))) count += 1;
  return count;
}

/**
 * Longest walk of the end-day search: a count of up to 366 days (the day
 * field's range) at one work day a week still ends inside it. Beyond it, or
 * with no work day at all, there is no end to show.
 */
export const END_SEARCH_LIMIT_DAYS = 7 * 367;

/**
 * The day on which the `count`-th work day falls, counting from `start` on
 * (`start` itself counts when worked); null when that lies out of reach.
 */
export function dayOfNthWorkDay(employee: ScheduleFields, start: IsoDate, count: number): IsoDate | null {
  const first = dayNumber(start);
  if (!Number.isFinite(first) || !(count >= 1) || count > END_SEARCH_LIMIT_DAYS) return null;
  const works = workTest(employee);
  let seen = 0;
  for (let n = first; n < first + END_SEARCH_LIMIT_DAYS; n += 1) {
    if (works(n)) {
      seen += 1;
      if (seen >= count) return fromDayNumber(n);
    }
  }
  return null;
}
