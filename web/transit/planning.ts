// The month plan of transport-card recharges and the recording of a recharge.
// Pure functions: the frame recomputes the plan from its data on every change
// and never stores it.

import { addDays, addMonths, clampedDayOfMonth, parseIsoDate, type IsoDate, type IsoMonth } from '../app/dates';
import { DEFAULT_CREDIT_DELAY, type Employee, type PlannedRecharge, type RechargeEvent } from '../app/records';
import type { RechargeRecord } from '../app/pageProps';
import { isTerminated } from '../people/termination';
import { faresOf, splitRecordedTotal } from './fares';
import { monthEventIndex } from './monthEvents';
import { rechargeStatus } from './status';
import { countWorkDays } from './workDays';

/** Days from recharge to credit; the form always writes one, older records may not. */
export function creditDelayOf(employee: Pick<Employee, 'advance'>): number {
  const n = Number(employee.advance);
  return Number.isInteger(n) && n >= 0 ? n : DEFAULT_CREDIT_DELAY;
}

/** The employee's recharge day in `month` (the day number clamped to the month); null without a recharge day. */
export function plannedRechargeDay(employee: Pick<Employee, 'rechargeDate'>, month: IsoMonth): IsoDate | null {
  const parts = parseIsoDate(employee.rechargeDate);
  return parts ? clampedDayOfMonth(month, parts.day) : null;
}

/** Whether the employee is planned for at the reference day. */
export function takesPartInPlan(employee: Employee, referenceDate: IsoDate): boolean {
  if (employee.receivesTransit === false) return false;
  return !isTerminated(employee, referenceDate);
}

/** Fields of a plan row that only its month's event may set. */
const EVENT_FIELDS = ['completedDate', 'periodCompletionId', 'chargedDays', 'secondCardAmount'] as const;

function planRow(employee: Employee, plannedDay: IsoDate, event: RechargeEvent | undefined, referenceDate: IsoDate): PlannedRecharge {
  const advance = creditDelayOf(employee);
  const plannedCredit = addDays(plannedDay, advance);
  const workDays = countWorkDays(employee, plannedCredit, addMonths(plannedCredit, 1));
  const fares = faresOf(employee);
  const planned1 = workDays * fares.card1;
  const planned2 = workDays * fares.card2;

  const row = { ...employee } as PlannedRecharge;
  for (const field of EVENT_FIELDS) delete row[field];
  row.rechargeDate = plannedDay;
  row.creditDate = event ? addDays(event.completedDate, advance) : plannedCredit;
  row.status = rechargeStatus(plannedDay, event?.completedDate, referenceDate);
  if (event) {
    row.completedDate = event.completedDate;
    row.periodCompletionId = event.id;
    if (event.chargedDays !== undefined && event.chargedDays !== null) row.chargedDays = event.chargedDays;
  }
  row.cardAmount = event?.cardAmount ?? planned1;
  const second = event?.secondCardAmount ?? (fares.hasSecond ? planned2 : undefined);
  if (second !== undefined) row.secondCardAmount = second;
  row.amount = event?.totalAmount ?? planned1 + planned2;
  return row;
}

/** One plan row per participating employee, in the order of `employees`. */
export function planMonthRecharges(employees: Employee[], events: RechargeEvent[], period: IsoMonth, referenceDate: IsoDate): PlannedRecharge[] {
  const monthEvents = monthEventIndex(events, period);
  const rows: PlannedRecharge[] = [];
  for (const employee of employees) {
    if (!takesPartInPlan(employee, referenceDate)) continue;
    const plannedDay = plannedRechargeDay(employee, period);
    // Without a recharge day there is nothing to plan.
    if (!plannedDay) continue;
    rows.push(planRow(employee, plannedDay, monthEvents.get(employee.id), referenceDate));
  }
  return rows;
}

/**
 * The events list after recording a dialog's answer for `row`. A row opened
 * on a recorded event replaces that event in place, keeping its id, its month
 * and its planned day, however often it is edited (an edit that moves the
 * completion into another month must not re-file the event there); any other
 * row appends a new event filed under the month in which it was done.
 */
export function recordRecharge(
  events: RechargeEvent[],
  row: RechargeRecord,
  completedDate: IsoDate,
  chargedDays: number,
  total: number,
  now: number = Date.now(),
): RechargeEvent[] {
  const replacedAt = row.periodCompletionId === undefined ? -1 : events.findIndex((e) => e.id === row.periodCompletionId);
  const replaced = replacedAt >= 0 ? events[replacedAt] : undefined;
  const amounts = splitRecordedTotal(total, faresOf(row));
  const event: RechargeEvent = {
    id: replaced ? replaced.id : now,
    employeeId: row.id,
    period: replaced ? replaced.period : String(row.completedDate || completedDate).slice(0, 7),
    scheduledDate: replaced ? replaced.scheduledDate : String(row.rechargeDate ?? ''),
    completedDate,
    chargedDays,
    cardAmount: amounts.cardAmount,
    ...(amounts.secondCardAmount !== undefined ? { secondCardAmount: amounts.secondCardAmount } : {}),
    totalAmount: amounts.totalAmount,
  };
  if (!replaced) return [...events, event];
  const next = events.slice();
  next[replacedAt] = event;
  return next;
}

/** The row the edit dialog opens with to correct a recorded event: the employee with the event's values. */
export function rowForEventEdit(employee: Employee, event: RechargeEvent): RechargeRecord {
  return {
    ...employee,
    completedDate: event.completedDate,
    chargedDays: event.chargedDays,
    cardAmount: event.cardAmount,
    secondCardAmount: event.secondCardAmount,
    amount: event.totalAmount,
    periodCompletionId: event.id,
    rechargeDate: event.scheduledDate,
    status: 'Recarregado',
  };
}
