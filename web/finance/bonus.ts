// The monthly attendance bonus: who worked the whole cycle (14th of the month
// before to the 14th of the payment month) without an absence, a sick note or
// vacation, and why the others did not.
import { addDays, addMonthsToMonth, formatDateBR, type IsoDate, type IsoMonth } from '../shared/domain/dates';
import type { Employee, Occurrence } from '../shared/domain/records';
import { occurrencesByEmployee, searchFold } from '../shared/domain/records';
import { codeOrder, storeKey } from './reports';

export const BONUS_AMOUNT = 80;
export const BONUS_STATUSES = ['Elegível', 'Não elegível'] as const;
export type BonusStatus = (typeof BONUS_STATUSES)[number];
export const ELIGIBLE_REASON = 'Trabalhou o ciclo completo, sem faltas ou atestados';

export interface BonusCycle {
  start: IsoDate;
  end: IsoDate;
  payment: IsoDate;
}

export interface BonusEvaluation {
  employee: Employee;
  issues: Occurrence[];
  status: BonusStatus;
  amount: number;
  reason: string;
}

/** Both bounds belong to the cycle. */
export function bonusCycle(month: IsoMonth): BonusCycle {
  return { start: `${addMonthsToMonth(month, -1)}-14`, end: `${month}-14`, payment: `${month}-15` };
}

const COUNTING = new Set(['Falta', 'Atestado', 'Férias']);

/** First and last day an occurrence covers. */
export function occurrenceSpan(o: Occurrence): { start: IsoDate; end: IsoDate } {
  if (o.type === 'Férias' && o.endDate) return { start: o.date, end: o.endDate };
  if (o.type === 'Atestado') return { start: o.date, end: addDays(o.date, Math.max(1, Number(o.days) || 1) - 1) };
  return { start: o.date, end: o.date };
}

function issueText(o: Occurrence): string {
  if (o.type === 'Férias') return `Férias de ${formatDateBR(o.date)} até ${o.endDate ? formatDateBR(o.endDate) : 'data não informada'}`;
  return `${o.type} em ${formatDateBR(o.date)}`;
}

function isEvaluated(e: Employee, cycle: BonusCycle): boolean {
  if (!e.terminationDate && (e.active === false || e.employmentStatus === 'Desligado')) return false;
  if (e.hiredAt && e.hiredAt > cycle.end) return false;
  if (e.terminationDate && e.terminationDate < cycle.start) return false;
  return true;
}

/** One evaluation per evaluated employee, in the order of `employees`. */
export function evaluateBonus(employees: Employee[], occurrences: Occurrence[], month: IsoMonth): BonusEvaluation[] {
  const cycle = bonusCycle(month);
  const byEmployee = occurrencesByEmployee(
    occurrences.filter((o) => {
      if (!COUNTING.has(o.type) || !o.date) return false;
      const span = occurrenceSpan(o);
      return span.start <= cycle.end && span.end >= cycle.start;
    }),
  );
  const out: BonusEvaluation[] = [];
  for (const employee of employees) {
    if (!isEvaluated(employee, cycle)) continue;
    const texts: string[] = [];
    if (!employee.hiredAt) texts.push('Data de admissão não informada');
    else if (employee.hiredAt > cycle.start) texts.push(`Admitido em ${formatDateBR(employee.hiredAt)}, após o início do ciclo`);
    if (employee.terminationDate && employee.terminationDate < cycle.end) {
      texts.push(`Desligado em ${formatDateBR(employee.terminationDate)}, antes do fim do ciclo`);
    }
    const issues = byEmployee.get(employee.id) ?? [];
    for (const o of issues) texts.push(issueText(o));
    const eligible = texts.length === 0;
    out.push({
      employee,
      issues,
      status: eligible ? 'Elegível' : 'Não elegível',
      amount: eligible ? BONUS_AMOUNT : 0,
      reason: eligible ? ELIGIBLE_REASON : texts.join('; '),
    });
  }
  return out;
}

/** Shown evaluations: ticked status and the search over name, store and role (not trimmed). */
export function filterEvaluations(evaluations: BonusEvaluation[], statuses: BonusStatus[], search: string): BonusEvaluation[] {
  const needle = searchFold(search);
  return evaluations.filter((ev) => {
    if (!statuses.includes(ev.status)) return false;
    const e = ev.employee;
    return searchFold([e.employee ?? '', e.store ?? '', e.role ?? ''].join(' ')).includes(needle);
  });
}

/** Grouped by store, stores in character-code order, evaluations in list order. */
export function groupByStore(evaluations: BonusEvaluation[]): Array<{ store: string; items: BonusEvaluation[]; total: number }> {
  const groups = new Map<string, BonusEvaluation[]>();
  for (const ev of evaluations) {
    const store = storeKey(ev.employee);
    const list = groups.get(store);
    if (list) list.push(ev);
    else groups.set(store, [ev]);
  }
  return [...groups.entries()]
    .sort((a, b) => codeOrder(a[0], b[0]))
    .map(([store, items]) => ({ store, items, total: items.reduce((sum, ev) => sum + ev.amount, 0) }));
}

/** "Status: Todos" / the one chosen / "Nenhum". */
export function statusSummary(statuses: BonusStatus[]): string {
  if (statuses.length === BONUS_STATUSES.length) return 'Todos';
  return statuses[0] ?? 'Nenhum';
}
