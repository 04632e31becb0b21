// Figures of the people overview, always for the given day (today).
import { addDays, isIsoDate, isoFromParts, parseIsoDate, type IsoDate } from '../shared/domain/dates';
import { isFormallyEmployed, isExperienceCritical, type Employee, type FinancialEntry, type Occurrence } from '../shared/domain/records';
import { EXTENSION_LAST_DAY, experienceEndingInMonth, type ExperienceEnding } from '../shared/domain/experience';
import { isSettlementPending } from './settlement';
import { isTerminated } from '../shared/domain/termination';

const byName = new Intl.Collator('pt-BR');

export const activeEmployees = (rows: Employee[], today: IsoDate) => rows.filter((e) => !isTerminated(e, today));

export interface EmployeeExperience extends ExperienceEnding {
  employee: Employee;
}

/** Experiences whose deadline falls in today's month, today or later. */
export function experiencesEnding(active: Employee[], today: IsoDate): EmployeeExperience[] {
  // A deadline (admission + 89 days at the latest) in this month needs an admission on or
  // after the 1st minus 89 days: a text comparison skips the date arithmetic for everyone else.
  const earliestHire = addDays(`${today.slice(0, 7)}-01`, -EXTENSION_LAST_DAY);
  const out: EmployeeExperience[] = [];
  for (const employee of active) {
    if (typeof employee.hiredAt === 'string' && employee.hiredAt < earliestHire) continue;
    const ending = experienceEndingInMonth(employee, today, true);
    if (ending) out.push({ employee, ...ending });
  }
  return out;
}

const covers = (start: string | undefined, end: string | undefined, today: IsoDate) =>
  isIsoDate(start) && isIsoDate(end) && start <= today && end >= today;

/**
 * Employees serving notice today: those with their own notice first (register
 * order), then those with an "Aviso" occurrence covering today (recorded
 * order), each once; the occurrence's dates are shown as the notice.
 */
export function servingNotice(rows: Employee[], occurrences: Occurrence[], today: IsoDate): Employee[] {
  const own = rows.filter((e) => covers(e.noticeStart, e.noticeEnd, today));
  const seen = new Set(own.map((e) => e.id));
  // Built at the first notice occurrence only: most days there is none.
  let byId: Map<number, Employee> | null = null;
  const found: Employee[] = [];
  for (const o of occurrences) {
    if (o.type !== 'Aviso' || !covers(o.date, o.endDate, today)) continue;
    byId ??= new Map(rows.map((e) => [e.id, e]));
    const employee = byId.get(o.employeeId);
    if (!employee || seen.has(employee.id)) continue;
    seen.add(employee.id);
    found.push({ ...employee, noticeStart: o.date, noticeEnd: o.endDate });
  }
  return [...own, ...found];
}

/** Terminations of today's month whose settlement is not paid yet. */
export function pendingSettlements(rows: Employee[], entries: FinancialEntry[], today: IsoDate): Employee[] {
  const month = today.slice(0, 7);
  return rows.filter((e) => !!e.terminationDate && e.terminationDate.startsWith(month) && isSettlementPending(e, entries, today));
}

export const withoutFormalEmployment = (active: Employee[]) => active.filter((e) => !isFormallyEmployed(e));
export const criticalEmployees = (active: Employee[]) => active.filter(isExperienceCritical);

export type BoardCard = { critical: Employee } | { experience: EmployeeExperience };

/** "Mural de avisos": every critical employee first, then the experiences ending this month of the others. */
export function noticeBoard(critical: Employee[], experiences: EmployeeExperience[]): BoardCard[] {
  return [
    ...critical.map((employee) => ({ critical: employee })),
    ...experiences.filter((x) => x.employee.experienceCritical !== true).map((experience) => ({ experience })),
  ];
}

export function onVacation(active: Employee[], occurrences: Occurrence[], today: IsoDate): Employee[] {
  const ids = new Set(occurrences.filter((o) => o.type === 'Férias' && covers(o.date, o.endDate, today)).map((o) => o.employeeId));
  return active.filter((e) => ids.has(e.id));
}

export interface RankingLine {
  employee: Employee;
  count: number;
}

/** The five employees with most occurrences of a type in today's month; a sick note counts once. */
export function frequencyRanking(rows: Employee[], occurrences: Occurrence[], type: 'Falta' | 'Atestado', today: IsoDate): RankingLine[] {
  const month = today.slice(0, 7);
  const counts = new Map<number, number>();
  for (const o of occurrences) {
    if (o.type === type && typeof o.date === 'string' && o.date.startsWith(month)) counts.set(o.employeeId, (counts.get(o.employeeId) ?? 0) + 1);
  }
  const lines: RankingLine[] = [];
  for (const employee of rows) {
    const count = counts.get(employee.id);
    if (count && !isTerminated(employee, today)) lines.push({ employee, count });
  }
  lines.sort((a, b) => b.count - a.count || byName.compare(a.employee.employee, b.employee.employee));
  return lines.slice(0, 5);
}

export interface StoreStaff {
  store: string;
  count: number;
  percent: number;
}

/** Head count per store, stores in order of first appearance; one pass over the employees. */
export function staffPerStore(active: Employee[]): StoreStaff[] {
  const counts = new Map<string, number>();
  for (const e of active) counts.set(e.store, (counts.get(e.store) ?? 0) + 1);
  return [...counts].map(([store, count]) => ({ store, count, percent: active.length ? (count / active.length) * 100 : 0 }));
}

/** This year's birthday, or next year's when it already passed; 29 February falls on 1 March in other years. */
export function nextBirthday(birthDate: IsoDate, today: IsoDate): IsoDate | null {
  const b = parseIsoDate(birthDate);
  const t = parseIsoDate(today);
  if (!b || !t) return null;
  const inYear = (year: number) => {
    const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
    return b.month === 2 && b.day === 29 && !leap ? isoFromParts(year, 3, 1) : isoFromParts(year, b.month, b.day);
  };
  const thisYear = inYear(t.year);
  return thisYear >= today ? thisYear : inYear(t.year + 1);
}

export interface Birthday {
  employee: Employee;
  date: IsoDate;
}

export const BIRTHDAY_WINDOW_DAYS = 30;

export function upcomingBirthdays(active: Employee[], today: IsoDate): Birthday[] {
  const last = addDays(today, BIRTHDAY_WINDOW_DAYS - 1);
  // Month and day of every day of the window ("02-29" too where 28 Feb or 1 Mar is in it):
  // only birthdays on one of them need the full computation.
  const window = new Set<string>();
  for (let i = 0; i < BIRTHDAY_WINDOW_DAYS; i++) window.add(addDays(today, i).slice(5));
  if (window.has('02-28') || window.has('03-01')) window.add('02-29');
  const out: Birthday[] = [];
  for (const employee of active) {
    if (!isIsoDate(employee.birthDate) || !window.has(employee.birthDate.slice(5))) continue;
    const date = nextBirthday(employee.birthDate, today);
    if (date && date <= last) out.push({ employee, date });
  }
  // Well-formed ISO days sort as text; stable: equal dates keep register order.
  return out.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}
