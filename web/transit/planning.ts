// The month plan of transport-card recharges and the recording of a recharge.
// Pure functions: the frame recomputes the plan from its data on every change
// and never stores it.

import {
  addDays, addMonths, addMonthsToMonth, clampedDayOfMonth, dayNumber, fromDayNumber, monthOf, parseIsoDate, type IsoDate, type IsoMonth,
} from '../shared/domain/dates';
import { DEFAULT_CREDIT_DELAY, type Employee, type PlannedRecharge, type RechargeEvent } from '../shared/domain/records';
import { isTerminated } from '../shared/domain/termination';
import { faresOf, splitRecordedTotal } from './fares';
import { monthEventIndex } from './monthEvents';
import { rechargeStatus } from './status';
import { countWorkDaysByNumber } from './workDays';
import { changesOver } from '../shared/domain/formChanges';

/** The row a recharge dialog was opened for: a plan row, or an employee (manual recharge). */
export type RechargeRecord = PlannedRecharge | Employee;

/** Days from recharge to credit; the form always writes one, older records may not. */
export function creditDelayOf(employee: Pick<Employee, 'advance'>): number {
  const n = Number(employee.advance);
  return Number.isInteger(n) && n >= 0 ? n : DEFAULT_CREDIT_DELAY;
}

/** Whether the employee is planned for at the reference day. */
export function takesPartInPlan(employee: Employee, referenceDate: IsoDate): boolean {
  if (employee.receivesTransit === false) return false;
  return !isTerminated(employee, referenceDate);
}

/** Fields of a plan row that only its month's event may set. */
const EVENT_FIELDS = ['completedDate', 'periodCompletionId', 'chargedDays', 'secondCardAmount'] as const;

/**
 * Day arithmetic of one plan run. Employees share a handful of recharge days
 * and credit delays, so each distinct day is converted once per run.
 */
class PlanDays {
  private readonly iso = new Map<number, IsoDate>();
  private readonly monthLater = new Map<number, number>();
  private readonly planned = new Map<number, number>();

  constructor(private readonly month: IsoMonth) {}

  /** Day number of the recharge day `dayOfMonth` in the planned month. */
  plannedDay(dayOfMonth: number): number {
    let n = this.planned.get(dayOfMonth);
    if (n === undefined) {
      n = dayNumber(clampedDayOfMonth(this.month, dayOfMonth));
      this.planned.set(dayOfMonth, n);
    }
    return n;
  }

  text(n: number): IsoDate {
    let t = this.iso.get(n);
    if (t === undefined) {
      t = fromDayNumber(n);
      this.iso.set(n, t);
    }
    return t;
  }

  /** The day one month after day `n` (run-over days into the month after). */
  oneMonthLater(n: number): number {
    let m = this.monthLater.get(n);
    if (m === undefined) {
      m = dayNumber(addMonths(this.text(n), 1));
      this.monthLater.set(n, m);
    }
    return m;
  }
}

function planRow(employee: Employee, dayOfMonth: number, days: PlanDays, event: RechargeEvent | undefined, referenceDate: IsoDate): PlannedRecharge {
  const advance = creditDelayOf(employee);
  const plannedNumber = days.plannedDay(dayOfMonth);
  const plannedDay = days.text(plannedNumber);
  const creditNumber = plannedNumber + advance;
  const workDays = countWorkDaysByNumber(employee, creditNumber, days.oneMonthLater(creditNumber));
  const fares = faresOf(employee);
  const planned1 = workDays * fares.card1;
  const planned2 = workDays * fares.card2;

  // A spread copy whose fields are then replaced stays a fast object in V8;
  // the fields the form already wrote (rechargeDate, creditDate, status,
  // amounts) are replaced in place, which keeps planning cheap.
  const row = { ...employee } as PlannedRecharge;
  for (const field of EVENT_FIELDS) if (field in row) delete row[field];
  row.rechargeDate = plannedDay;
  row.fixedDay = dayOfMonth;
  row.creditDate = event ? addDays(event.completedDate, advance) : days.text(creditNumber);
  row.status = rechargeStatus(plannedDay, event?.completedDate, referenceDate);
  row.cardAmount = event?.cardAmount ?? planned1;
  row.amount = event?.totalAmount ?? planned1 + planned2;
  const second = event?.secondCardAmount ?? (fares.hasSecond ? planned2 : undefined);
  if (second !== undefined) row.secondCardAmount = second;
  if (event) {
    row.completedDate = event.completedDate;
    row.periodCompletionId = event.id;
    if (event.chargedDays !== undefined && event.chargedDays !== null) row.chargedDays = event.chargedDays;
  }
  return row;
}

/** One plan row per participating employee, in the order of `employees`. */
export function planMonthRecharges(employees: Employee[], events: RechargeEvent[], period: IsoMonth, referenceDate: IsoDate): PlannedRecharge[] {
  const monthEvents = monthEventIndex(events, period);
  const days = new PlanDays(period);
  const rows: PlannedRecharge[] = [];
  for (const employee of employees) {
    if (!takesPartInPlan(employee, referenceDate)) continue;
    const recharge = parseIsoDate(employee.rechargeDate);
    // Without a recharge day there is nothing to plan.
    if (!recharge) continue;
    rows.push(planRow(employee, recharge.day, days, monthEvents.get(employee.id), referenceDate));
  }
  return rows;
}

/** The recharge day of the month a dialog's row stands for: the employee's own day, not the clamped one. */
export function fixedDayOf(row: Pick<RechargeRecord, 'rechargeDate'> & { fixedDay?: number }): number | null {
  const day = Number(row.fixedDay);
  if (Number.isInteger(day) && day >= 1 && day <= 31) return day;
  return parseIsoDate(row.rechargeDate)?.day ?? null;
}

/**
 * The fixed recharge after the one planned on the row's `rechargeDate`: the
 * employee's day in the next month, clamped as the plan clamps it (a day-31
 * employee planned on 31 January is next planned on 28 February).
 */
export function nextFixedRecharge(row: Pick<RechargeRecord, 'rechargeDate'> & { fixedDay?: number }): IsoDate {
  const day = fixedDayOf(row);
  const planned = String(row.rechargeDate ?? '');
  if (day === null || !parseIsoDate(planned)) return '';
  return clampedDayOfMonth(addMonthsToMonth(monthOf(planned), 1), day);
}

/**
 * The planned day a new event is recorded for. A plan row knows it; a manual
 * recharge opened on the employee record only knows the stored day, whose
 * month is when the record was last saved, so it is planned on that day of
 * the month in which the recharge was made.
 */
function scheduledDayOf(row: RechargeRecord, completedDate: IsoDate): IsoDate {
  if ('fixedDay' in row && row.fixedDay !== undefined) return String(row.rechargeDate ?? '');
  const day = fixedDayOf(row);
  if (day === null || !parseIsoDate(completedDate)) return String(row.rechargeDate ?? '');
  return clampedDayOfMonth(monthOf(completedDate), day);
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
  const eventOf = (day: IsoDate, days: number, sum: number): RechargeEvent => {
    const amounts = splitRecordedTotal(sum, faresOf(row));
    return {
      id: replaced ? replaced.id : now,
      employeeId: row.id,
      period: replaced ? replaced.period : String(row.completedDate || day).slice(0, 7),
      scheduledDate: replaced ? replaced.scheduledDate : scheduledDayOf(row, day),
      completedDate: day,
      chargedDays: days,
      cardAmount: amounts.cardAmount,
      ...(amounts.secondCardAmount !== undefined ? { secondCardAmount: amounts.secondCardAmount } : {}),
      totalAmount: amounts.totalAmount,
    };
  };
  const event = eventOf(completedDate, chargedDays, total);
  if (!replaced) return [...events, event];
  // The dialog was opened on the event as it was then: only what it changed goes over the event as it is now.
  const opened = eventOf(String(row.completedDate ?? ''), Number(row.chargedDays ?? 0), Number(row.amount ?? 0));
  const next = events.slice();
  next[replacedAt] = changesOver(opened, event, replaced);
  return next;
}

/** The row the edit dialog opens with to correct a recorded event: the employee with the event's values. */
export function rowForEventEdit(employee: Employee, event: RechargeEvent): RechargeRecord {
  const fixedDay = fixedDayOf(employee);
  return {
    ...employee,
    completedDate: event.completedDate,
    chargedDays: event.chargedDays,
    cardAmount: event.cardAmount,
    secondCardAmount: event.secondCardAmount,
    amount: event.totalAmount,
    periodCompletionId: event.id,
    rechargeDate: event.scheduledDate,
    ...(fixedDay !== null ? { fixedDay } : {}),
    status: 'Recarregado',
  };
}
