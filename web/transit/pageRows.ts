// What the transit pages list and count, as pure functions of the plan rows
// and events the frame hands them.

import { daysOfMonth, weekday, type IsoDate, type IsoMonth } from '../shared/domain/dates';
import type { Employee, PlannedRecharge, RechargeEvent, RechargeStatus } from '../shared/domain/records';
import { isRecharged } from './status';

type Searchable = Pick<Employee, 'employee' | 'store' | 'cardType'>;

/** Whether a record's name, store and first card type contain the search text (lower case). */
export function matchesTransitSearch(record: Searchable, search: string): boolean {
  const needle = search.toLowerCase();
  if (!needle) return true;
  return `${record.employee ?? ''} ${record.store ?? ''} ${record.cardType ?? ''}`.toLowerCase().includes(needle);
}

/** "Rodalto + Ótimo", or the first card type alone. */
export function cardTypesText(record: Pick<Employee, 'cardType' | 'secondCardType'>): string {
  const first = record.cardType ?? '';
  return record.secondCardType ? `${first} + ${record.secondCardType}` : first;
}

const amountOf = (row: PlannedRecharge) => (typeof row.amount === 'number' && Number.isFinite(row.amount) ? row.amount : 0);

export interface OverviewFigures {
  people: number;
  plannedTotal: number;
  late: PlannedRecharge[];
  upcoming: PlannedRecharge[];
}

/** The overview's card values over the person rows. */
export function overviewFigures(people: PlannedRecharge[]): OverviewFigures {
  let plannedTotal = 0;
  for (const row of people) plannedTotal += amountOf(row);
  return {
    people: people.length,
    plannedTotal,
    late: people.filter((r) => r.status === 'Atrasado'),
    upcoming: people.filter((r) => r.status === 'Próximo'),
  };
}

export type StatusFilter = 'Todos' | RechargeStatus;
export const STATUS_FILTERS: StatusFilter[] = ['Todos', 'Pendente', 'Atrasado', 'Próximo', 'Recarregado', 'Recarregado atrasado'];

export function priorityRows(people: PlannedRecharge[], search: string, status: StatusFilter): PlannedRecharge[] {
  return people.filter((r) => (status === 'Todos' || r.status === status) && matchesTransitSearch(r, search));
}

export interface HistoryLine {
  event: RechargeEvent;
  employee: Employee;
}

/** Recorded recharges of the page's employees that match the search, newest first. */
export function historyLines(events: RechargeEvent[], employees: Employee[], search: string): HistoryLine[] {
  const byId = new Map(employees.map((e) => [e.id, e]));
  const lines: HistoryLine[] = [];
  for (const event of events) {
    const employee = byId.get(event.employeeId);
    if (employee && matchesTransitSearch(employee, search)) lines.push({ event, employee });
  }
  return lines.sort((a, b) => {
    const da = String(a.event.completedDate ?? '');
    const db = String(b.event.completedDate ?? '');
    if (da !== db) return da < db ? 1 : -1;
    return b.event.id - a.event.id;
  });
}

/** Plan rows still without a recorded recharge, in plan order. */
export function awaitingRows(planned: PlannedRecharge[], search: string): PlannedRecharge[] {
  return planned.filter((r) => !isRecharged(r.status) && matchesTransitSearch(r, search));
}

export interface CalendarCell {
  day: IsoDate;
  rows: PlannedRecharge[];
}

/** Leading empty cells up to the weekday of the 1st (weeks start on Sunday), then one cell per day. */
export function calendarCells(period: IsoMonth, people: PlannedRecharge[]): { leading: number; cells: CalendarCell[] } {
  const days = daysOfMonth(period);
  const byDay = new Map<IsoDate, PlannedRecharge[]>();
  for (const row of people) {
    const list = byDay.get(row.rechargeDate);
    if (list) list.push(row);
    else byDay.set(row.rechargeDate, [row]);
  }
  return {
    leading: days.length ? weekday(days[0]) : 0,
    cells: days.map((day) => ({ day, rows: byDay.get(day) ?? [] })),
  };
}
