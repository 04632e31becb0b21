// Which recorded recharge a month's plan shows for each employee.
//
// An event is filed under the month in which it was first completed
// (`period`). A recharge is often done a few days before or after the turn of
// the month, though, and filed that way it would count for the wrong month:
// the month it was planned for would stay late and offer the recharge again,
// while the following month would look recharged although it was not. So the
// plan counts an event for the month of its planned day (`scheduledDate`)
// when it was completed on that day or less than one month after it (that is
// what the confirm dialog accepts: a completion whose credit would reach the
// next month's credit is refused there). Otherwise (a recharge done ahead of
// its day, or one done after the next fixed day) the event counts for its
// `period`, the month in which it was made. Stored events are never rewritten
// by this.

import { addMonths, isIsoDate, type IsoMonth } from '../shared/domain/dates';
import type { RechargeEvent } from '../shared/domain/records';

export function planMonthOfEvent(event: RechargeEvent): IsoMonth {
  const scheduled = event.scheduledDate;
  // Nearly every event is planned and done in one month: settle those first.
  if (typeof scheduled !== 'string' || scheduled.startsWith(event.period)) return event.period;
  if (isIsoDate(scheduled) && isIsoDate(event.completedDate)) {
    const done = event.completedDate;
    if (done >= scheduled && done < addMonths(scheduled, 1)) return scheduled.slice(0, 7);
  }
  return event.period;
}

/** The month's event wins over another when completed later, then by the higher id. */
function wins(candidate: RechargeEvent, current: RechargeEvent): boolean {
  if (candidate.completedDate !== current.completedDate) return String(candidate.completedDate) > String(current.completedDate);
  return candidate.id > current.id;
}

export type MonthEventIndex = Map<number, RechargeEvent>;

function buildIndex(events: RechargeEvent[], month: IsoMonth): MonthEventIndex {
  const index: MonthEventIndex = new Map();
  for (const event of events) {
    if (planMonthOfEvent(event) !== month) continue;
    const current = index.get(event.employeeId);
    if (!current || wins(event, current)) index.set(event.employeeId, event);
  }
  return index;
}

// The events list is replaced, never mutated, on every change, so an index
// stays valid for as long as its list is the current one: another reference
// day or filter reuses it.
const cache = new WeakMap<RechargeEvent[], Map<IsoMonth, MonthEventIndex>>();

/** Each employee's event of the month, by employee id. */
export function monthEventIndex(events: RechargeEvent[], month: IsoMonth): MonthEventIndex {
  let byMonth = cache.get(events);
  if (!byMonth) {
    byMonth = new Map();
    cache.set(events, byMonth);
  }
  let index = byMonth.get(month);
  if (!index) {
    index = buildIndex(events, month);
    byMonth.set(month, index);
  }
  return index;
}
