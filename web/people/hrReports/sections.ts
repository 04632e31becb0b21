// The sections of the HR reports: which employees and occurrences each report
// type lists for a date range and a set of stores. Pure functions; the page,
// the PDF and the workbook all print what these return.
import { addDays, daysBetween, formatDateBR, type IsoDate } from '../../shared/domain/dates';
import {
  isFormallyEmployed, occurrencesByEmployee, receivesCostAssistance, receivesTransit, receivesTransitBenefit, sickNoteDays, type Employee, type Occurrence, type OccurrenceType,
} from '../../shared/domain/records';
import { formatCurrency } from '../../shared/domain/format';
import { settlementDeadline } from '../../shared/domain/categoryDetails';
import { employedDuring } from '../../shared/domain/employment';
import { EXTENSION_LAST_DAY } from '../../shared/domain/experience';

export const REPORT_TYPES = [
  'Completo',
  'Contabilidade',
  'Atrasos',
  'Faltas',
  'Atestados',
  'Vales',
  'Feriados trabalhados',
  'Férias',
  'Período de experiência',
  'Cumprindo aviso',
  'Funcionários desligados',
  'Dados dos funcionários',
] as const;
export type HrReportType = (typeof REPORT_TYPES)[number];

export const ACCOUNTING_GROUPS = ['ATESTADOS', 'FALTAS', 'PASSAGENS', 'VALES', 'FERIADOS TRABALHADOS'] as const;
export type AccountingGroup = (typeof ACCOUNTING_GROUPS)[number];

export type CellValue = string | number;
export interface ReportRow {
  values: CellValue[];
}
export interface ReportSection {
  type: HrReportType;
  headers: string[];
  rows: ReportRow[];
}

export const ACCOUNTING: HrReportType = 'Contabilidade';
export const EMPTY_SECTION = 'Nenhum registro para os filtros selecionados.';
export const EMPTY_GROUP = 'Nenhum registro.';
export const ALL_STORES_LABEL = 'Todas as lojas';

// ---- dates ----------------------------------------------------------------

/** DD/MM/YYYY, or "-" for an empty or unreadable date. */
export function formatDate(date: IsoDate | undefined | null): string {
  return formatDateBR(date) || '-';
}

export function formatRange(start: IsoDate, end: IsoDate): string {
  return `${formatDate(start)} a ${formatDate(end)}`;
}

export interface DateRange {
  start: IsoDate;
  end: IsoDate;
}

/** A day between the two days of the range, both included. */
export function inRange(day: IsoDate | undefined, range: DateRange): boolean {
  return Boolean(day) && (day as IsoDate) >= range.start && (day as IsoDate) <= range.end;
}

/**
 * Whether an interval touches the range: it begins on or before the range's
 * last day and ends on or after its first. Without a last day the interval is
 * its first day alone; without a first day there is no interval.
 */
export function touchesRange(first: IsoDate | undefined, last: IsoDate | undefined, range: DateRange): boolean {
  if (!first) return false;
  return first <= range.end && (last || first) >= range.start;
}

/** Whole days from today to the last day: 0 on that day, the closing word once it is past. */
export function remainingDays(today: IsoDate, last: IsoDate, closed: 'Encerrada' | 'Encerrado'): CellValue {
  const days = daysBetween(today, last);
  return Number.isFinite(days) && days >= 0 ? days : closed;
}

// ---- choices ----------------------------------------------------------------

export const NO_STORE_LABEL = 'Sem loja';

/**
 * The distinct stores of the employees, in plain code-unit order. Employees
 * without a store form one more entry (the empty name, first), so that they
 * are not left out of every report.
 */
export function storeList(employees: Employee[]): string[] {
  const stores = new Set<string>();
  for (const e of employees) stores.add(text(e.store));
  return [...stores].sort();
}

export const storeName = (store: string) => store || NO_STORE_LABEL;

/** The chosen stores still listed, in the order of choice; stores that left the list no longer count. */
export function listedChoice(chosen: string[], list: string[]): string[] {
  const listed = new Set(list);
  return chosen.filter((s) => listed.has(s));
}

/** "Todas as lojas" when exactly the listed stores are chosen, else the chosen names in order of choice. */
export function storeLabel(chosen: string[], list: string[]): string {
  const listed = listedChoice(chosen, list);
  return listed.length === list.length ? ALL_STORES_LABEL : listed.map(storeName).join(', ');
}

/** Ticking appends to the end of the ordered choice, unticking removes. */
export function toggleChoice<T>(chosen: readonly T[], item: T, ticked: boolean): T[] {
  const without = chosen.filter((c) => c !== item);
  return ticked ? [...without, item] : without;
}

// ---- sections ---------------------------------------------------------------

export interface SectionInput {
  /** The employees the frame hands the page, terminated ones included, in register order. */
  employees: Employee[];
  /** All occurrences in recorded order. */
  occurrences: Occurrence[];
  range: DateRange;
  stores: string[];
  types: HrReportType[];
  today: IsoDate;
}

interface Context {
  range: DateRange;
  today: IsoDate;
  occurrences: Occurrence[];
  /** Employees of the chosen stores, terminated ones included. */
  inStores: Employee[];
  /** Employees of the chosen stores employed on some day of the range. */
  staff: Employee[];
  /** The occurrences of the staff that touch the range, in recorded order. */
  inRangeOccurrences: Occurrence[];
  byId: Map<number, Employee>;
}

const OCCURRENCE_SECTIONS: Partial<Record<HrReportType, OccurrenceType | 'all'>> = {
  Completo: 'all',
  Atrasos: 'Atraso',
  Faltas: 'Falta',
  Atestados: 'Atestado',
  Vales: 'Vale',
  'Feriados trabalhados': 'Feriado trabalhado',
  Férias: 'Férias',
};

const text = (value: unknown) => (value === undefined || value === null ? '' : String(value));
const orDash = (value: unknown) => text(value) || '-';
const advanceText = (o: Occurrence) => `Descontar vale ${formatCurrency(o.amount ?? 0)} do dia ${formatDate(o.date)}`;

export function occurrenceDetail(o: Occurrence): string {
  switch (o.type) {
    case 'Falta': return 'Falta registrada nesta data';
    case 'Atestado': return `${sickNoteDays(o)} dia(s)`;
    case 'Atraso': return `${o.hours ?? 0}h ${o.minutes ?? 0}min`;
    case 'Aviso': return `Até ${formatDate(o.endDate)}`;
    case 'Férias': return `De ${formatDate(o.date)} até ${formatDate(o.endDate)}`;
    case 'Feriado trabalhado': return `Trabalhou no feriado de ${formatDate(o.date)}`;
    case 'Vale': return advanceText(o);
    default: return '';
  }
}

function occurrenceSection(ctx: Context, type: HrReportType, kind: OccurrenceType | 'all'): ReportSection {
  const items = kind === 'all' ? ctx.inRangeOccurrences : ctx.inRangeOccurrences.filter((o) => o.type === kind);
  return {
    type,
    headers: ['Data', 'Funcionário', 'Loja', 'Tipo', 'Detalhe'],
    rows: items.map((o) => {
      const e = ctx.byId.get(o.employeeId) as Employee;
      return { values: [formatDate(o.date), text(e.employee), orDash(e.store), o.type, occurrenceDetail(o)] };
    }),
  };
}

const ACCOUNTING_LINES: Partial<Record<OccurrenceType, { group: AccountingGroup; detail: (o: Occurrence) => string }>> = {
  Atestado: { group: 'ATESTADOS', detail: (o) => `${sickNoteDays(o)} dia(s)` },
  Falta: { group: 'FALTAS', detail: () => 'Falta registrada' },
  Vale: { group: 'VALES', detail: advanceText },
  'Feriado trabalhado': { group: 'FERIADOS TRABALHADOS', detail: () => 'Feriado trabalhado' },
};

const byName = new Intl.Collator('pt-BR');

function accountingSection(ctx: Context): ReportSection {
  const byEmployee = occurrencesByEmployee(ctx.inRangeOccurrences);
  const formal = ctx.staff
    .filter(isFormallyEmployed)
    .map((employee) => ({
      employee,
      items: (byEmployee.get(employee.id) ?? []).filter((o) => ACCOUNTING_LINES[o.type]),
      transit: receivesTransitBenefit(employee),
    }))
    .filter((x) => x.items.length > 0 || x.transit)
    .sort((a, b) => byName.compare(text(a.employee.employee), text(b.employee.employee)));
  const rows: ReportRow[] = [];
  for (const { employee, items, transit } of formal) {
    const name = text(employee.employee);
    for (const o of items) {
      const line = ACCOUNTING_LINES[o.type] as { group: AccountingGroup; detail: (o: Occurrence) => string };
      rows.push({ values: [line.group, name, formatDate(o.date), line.detail(o)] });
    }
    // One deduction per employee, however long the range.
    if (transit) rows.push({ values: ['PASSAGENS', name, '', 'Descontar passagem'] });
  }
  return { type: ACCOUNTING, headers: ['Radar', 'Funcionário', 'Data', 'Detalhe'], rows };
}

/** The rows of one accounting group, without the group cell. */
export function groupRows(section: ReportSection, group: AccountingGroup): CellValue[][] {
  return section.rows.filter((r) => r.values[0] === group).map((r) => r.values.slice(1));
}

const personCells = (e: Employee): CellValue[] => [text(e.employee), orDash(e.cpf), text(e.role), text(e.store)];

function experienceSection(ctx: Context): ReportSection {
  const rows: ReportRow[] = [];
  for (const e of ctx.staff) {
    if (!isFormallyEmployed(e) || !e.hiredAt) continue;
    const end = addDays(e.hiredAt, EXTENSION_LAST_DAY);
    if (!touchesRange(e.hiredAt, end, ctx.range)) continue;
    rows.push({ values: [...personCells(e), formatDate(e.hiredAt), formatDate(end), remainingDays(ctx.today, end, 'Encerrada')] });
  }
  return {
    type: 'Período de experiência',
    headers: ['Funcionário', 'CPF', 'Cargo / setor', 'Loja', 'Admissão', 'Fim da experiência', 'Dias restantes'],
    rows,
  };
}

function noticeSection(ctx: Context): ReportSection {
  const rows: ReportRow[] = [];
  const row = (e: Employee, start: IsoDate, end: IsoDate | undefined): ReportRow => ({
    values: [...personCells(e), formatDate(start), formatDate(end), remainingDays(ctx.today, end || start, 'Encerrado')],
  });
  const ownNotice = new Set<number>();
  for (const e of ctx.inStores) {
    if (!touchesRange(e.noticeStart, e.noticeEnd, ctx.range)) continue;
    ownNotice.add(e.id);
    rows.push(row(e, e.noticeStart as IsoDate, e.noticeEnd));
  }
  const inStores = new Map(ctx.inStores.map((e) => [e.id, e]));
  for (const o of ctx.occurrences) {
    if (o.type !== 'Aviso' || !o.endDate || ownNotice.has(o.employeeId)) continue;
    const e = inStores.get(o.employeeId);
    if (e && touchesRange(o.date, o.endDate, ctx.range)) rows.push(row(e, o.date, o.endDate));
  }
  return {
    type: 'Cumprindo aviso',
    headers: ['Funcionário', 'CPF', 'Cargo / setor', 'Loja', 'Início do aviso', 'Término do aviso', 'Dias restantes'],
    rows,
  };
}

const isInactive = (e: Employee) => e.active === false || e.employmentStatus === 'Desligado';

function terminatedSection(ctx: Context): ReportSection {
  const rows = ctx.inStores
    .filter((e) => (e.terminationDate ? inRange(e.terminationDate, ctx.range) : isInactive(e)))
    .map((e): ReportRow => ({
      values: [
        ...personCells(e),
        formatDate(e.hiredAt),
        formatDate(e.terminationDate),
        e.terminationDate ? formatDate(settlementDeadline(e.terminationDate)) : 'Não informado',
      ],
    }));
  return {
    type: 'Funcionários desligados',
    headers: ['Nome completo', 'CPF', 'Cargo / setor', 'Loja', 'Admissão', 'Desligamento', 'Acerto até'],
    rows,
  };
}

function benefitOf(e: Employee): string {
  if (receivesCostAssistance(e)) return 'Ajuda de custo';
  return receivesTransit(e) ? 'Vale-transporte' : 'Sem vale-transporte';
}

function staffDataSection(ctx: Context): ReportSection {
  return {
    type: 'Dados dos funcionários',
    headers: ['Nome completo', 'CPF', 'Nascimento', 'Admissão', 'Cargo / setor', 'Loja', 'Situação', 'Carteira', 'Benefício'],
    rows: ctx.staff.map((e) => ({
      values: [
        text(e.employee), orDash(e.cpf), formatDate(e.birthDate), formatDate(e.hiredAt), text(e.role), text(e.store),
        e.employmentStatus ?? 'Ativo',
        isFormallyEmployed(e) ? 'Assinada' : 'Sem carteira',
        benefitOf(e),
      ],
    })),
  };
}

function sectionOf(ctx: Context, type: HrReportType): ReportSection {
  const kind = OCCURRENCE_SECTIONS[type];
  if (kind) return occurrenceSection(ctx, type, kind);
  switch (type) {
    case 'Contabilidade': return accountingSection(ctx);
    case 'Período de experiência': return experienceSection(ctx);
    case 'Cumprindo aviso': return noticeSection(ctx);
    case 'Funcionários desligados': return terminatedSection(ctx);
    default: return staffDataSection(ctx);
  }
}

/** One section per chosen type, in the order of choice. */
export function buildSections(input: SectionInput): ReportSection[] {
  const chosen = new Set(input.stores);
  const inStores = input.employees.filter((e) => chosen.has(text(e.store)));
  const staff = inStores.filter((e) => employedDuring(e, input.range.start, input.range.end));
  const byId = new Map(staff.map((e) => [e.id, e]));
  const ctx: Context = {
    range: input.range,
    today: input.today,
    occurrences: input.occurrences,
    inStores,
    staff,
    inRangeOccurrences: input.occurrences.filter((o) => byId.has(o.employeeId) && touchesRange(o.date, o.endDate, input.range)),
    byId,
  };
  return input.types.map((type) => sectionOf(ctx, type));
}

export function recordCount(sections: ReportSection[]): number {
  return sections.reduce((n, s) => n + s.rows.length, 0);
}
