// Month plan of transport-card recharges. Stand-in until the planning engine lands.
import type { IsoDate, IsoMonth } from '../app/dates';
import type { Employee, PlannedRecharge, RechargeEvent } from '../app/records';
import type { RechargeRecord } from '../app/pageProps';

export function planMonthRecharges(_employees: Employee[], _events: RechargeEvent[], _period: IsoMonth, _referenceDate: IsoDate): PlannedRecharge[] {
  return [];
}

/** The events list after recording the dialog's answer for `row`. */
export function recordRecharge(events: RechargeEvent[], _row: RechargeRecord, _completedDate: IsoDate, _chargedDays: number, _total: number): RechargeEvent[] {
  return events;
}

/** The row the edit dialog opens with when a recorded event is corrected. */
export function rowForEventEdit(employee: Employee, event: RechargeEvent): RechargeRecord {
  return { ...employee, completedDate: event.completedDate, periodCompletionId: event.id, rechargeDate: event.scheduledDate, status: 'Recarregado' };
}
