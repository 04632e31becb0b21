// Payroll entries: one employee's four payments of one month. Pure rules shared
// by the finance pages; the page "Cadastros" is their only editor besides the
// settlement of a termination.
import { isIsoDate, todayIso, type IsoDate, type IsoMonth } from '../shared/domain/dates';
import type { Employee, FinancialEntry } from '../shared/domain/records';
import { entriesByEmployee } from '../shared/domain/payrollEntry';
import { searchFold } from '../shared/domain/records';
import { formatDecimal } from '../shared/domain/format';

export type PaymentType = 'salary' | 'advance' | 'vacation' | 'severance';
export type AmountField = PaymentType;
export type DateField = 'salaryPaidAt' | 'advancePaidAt' | 'vacationPaidAt' | 'severancePaidAt';

export interface PaymentTypeInfo {
  key: PaymentType;
  /** Label on the payroll card. */
  label: string;
  /** Label of the dashboard's drill-down chips. */
  shortLabel: string;
  dateField: DateField;
}

/** In the order in which every finance page shows them. */
export const PAYMENT_TYPES: readonly PaymentTypeInfo[] = [
  { key: 'salary', label: 'Salário mensal', shortLabel: 'Salário', dateField: 'salaryPaidAt' },
  { key: 'advance', label: 'Adiantamento', shortLabel: 'Adiantamento', dateField: 'advancePaidAt' },
  { key: 'vacation', label: 'Férias', shortLabel: 'Férias', dateField: 'vacationPaidAt' },
  { key: 'severance', label: 'Verbas rescisórias', shortLabel: 'Verbas rescisórias', dateField: 'severancePaidAt' },
];

/** A payment counts as paid from its payment date on, compared as calendar days. */
export function isPaid(date: IsoDate | undefined, today: IsoDate = todayIso()): boolean {
  return isIsoDate(date) && date <= today;
}

/** An amount as stored; a missing or unreadable one counts as 0. */
export function amountOf(entry: FinancialEntry | undefined, field: AmountField): number {
  const value = entry?.[field];
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

interface EntryIndex {
  /** The entries of each month asked for so far, in list order. */
  byPeriod: Map<IsoMonth, FinancialEntry[]>;
  /** Per employee, the earliest month an entry of his was hidden from. */
  hiddenFrom: Map<number, IsoMonth>;
  monthMaps: Map<IsoMonth, Map<number, FinancialEntry>>;
}

// Every write replaces the list, so what is worked out for one list stays
// valid for as long as that list lives: the pages and month changes reuse it.
// A month is collected when it is first asked for, so the first pass over a
// long history also gathers the hidden months and does nothing more.
const indexes = new WeakMap<FinancialEntry[], EntryIndex>();

function indexOf(entries: FinancialEntry[], period?: IsoMonth): EntryIndex {
  let index = indexes.get(entries);
  const collect = period !== undefined && !index?.byPeriod.has(period);
  if (index && !collect) return index;
  const first = !index;
  index ??= { byPeriod: new Map(), hiddenFrom: new Map(), monthMaps: new Map() };
  const month: FinancialEntry[] = [];
  const hiddenFrom = index.hiddenFrom;
  for (const entry of entries) {
    if (collect && entry.period === period) month.push(entry);
    if (!first) continue;
    const from = entry.noPaymentsFrom;
    if (typeof from === 'string' && from) {
      const earliest = hiddenFrom.get(entry.employeeId);
      if (earliest === undefined || from < earliest) hiddenFrom.set(entry.employeeId, from);
    }
  }
  if (collect) index.byPeriod.set(period as IsoMonth, month);
  indexes.set(entries, index);
  return index;
}

/** The entries of one month, in list order. */
export function entriesOfMonth(entries: FinancialEntry[], period: IsoMonth): FinancialEntry[] {
  return indexOf(entries, period).byPeriod.get(period) ?? [];
}

/** The entries of one month by employee; with several for one employee, the last one. */
export function monthEntries(entries: FinancialEntry[], period: IsoMonth): Map<number, FinancialEntry> {
  const index = indexOf(entries, period);
  let map = index.monthMaps.get(period);
  if (!map) {
    map = entriesByEmployee(index.byPeriod.get(period) ?? []);
    index.monthMaps.set(period, map);
  }
  return map;
}

/** Employees hidden in a month: some entry of theirs was hidden in that month or before. */
export function hiddenSet(entries: FinancialEntry[], period: IsoMonth): Set<number> {
  const hidden = new Set<number>();
  for (const [employeeId, from] of indexOf(entries, period).hiddenFrom) if (from <= period) hidden.add(employeeId);
  return hidden;
}

/** The cards of the page: hidden employees dropped (unless listing them), then the name search. */
export function visibleEmployees(
  employees: Employee[], hidden: Set<number>, search: string, showHidden: boolean,
): Employee[] {
  const needle = searchFold(search.trim());
  return employees.filter(
    (e) => (showHidden || !hidden.has(e.id)) && (!needle || searchFold(String(e.employee ?? '')).includes(needle)),
  );
}

export type EntryChanges = Partial<Omit<FinancialEntry, 'id' | 'employeeId' | 'period'>>;

/** The new entry of an employee and month: the existing one (or a zero one) with the changes over it. */
export function buildEntry(
  existing: FinancialEntry | undefined, employeeId: number, period: IsoMonth, changes: EntryChanges, now: number,
): FinancialEntry {
  const base: FinancialEntry = existing
    ? { ...existing, salary: amountOf(existing, 'salary'), advance: amountOf(existing, 'advance'), vacation: amountOf(existing, 'vacation'), severance: amountOf(existing, 'severance') }
    : { id: now + employeeId, employeeId, period, salary: 0, advance: 0, vacation: 0, severance: 0 };
  const next: FinancialEntry = { ...base, ...changes, id: base.id, employeeId, period };
  // An emptied date (or a cleared hiding month) leaves the record without the field.
  for (const key of Object.keys(changes) as Array<keyof EntryChanges>) {
    if (changes[key] === undefined) delete next[key];
  }
  return next;
}

/** Writes one employee's entry of the month: every earlier one of that pair goes, the new one is appended. */
export function upsertEntry(
  entries: FinancialEntry[], employeeId: number, period: IsoMonth, changes: EntryChanges, now: number,
): FinancialEntry[] {
  let existing: FinancialEntry | undefined;
  const rest: FinancialEntry[] = [];
  for (const entry of entries) {
    if (entry.employeeId === employeeId && entry.period === period) existing = entry;
    else rest.push(entry);
  }
  rest.push(buildEntry(existing, employeeId, period, changes, now));
  return rest;
}

/** "Aplicar a todos": the date goes into the month's entry of every shown employee, in card order. */
export function applyDateToAll(
  entries: FinancialEntry[], shown: Employee[], period: IsoMonth, field: 'salaryPaidAt' | 'advancePaidAt', date: IsoDate, now: number,
): FinancialEntry[] {
  if (!date) return entries;
  const ids = new Set(shown.map((e) => e.id));
  const existing = new Map<number, FinancialEntry>();
  const rest: FinancialEntry[] = [];
  for (const entry of entries) {
    if (entry.period === period && ids.has(entry.employeeId)) existing.set(entry.employeeId, entry);
    else rest.push(entry);
  }
  for (const e of shown) rest.push(buildEntry(existing.get(e.id), e.id, period, { [field]: date }, now));
  return rest;
}

/** "Salvar e ocultar": marks the month's entry and hides the employee from this month on. */
export function hideFrom(entries: FinancialEntry[], employeeId: number, period: IsoMonth, now: number): FinancialEntry[] {
  return upsertEntry(entries, employeeId, period, { noPayments: true, noPaymentsFrom: period }, now);
}

/** "Voltar para cadastros": every entry of the employee, of every month, loses its hiding; the order stays. */
export function restoreToRegistrations(entries: FinancialEntry[], employeeId: number): FinancialEntry[] {
  return entries.map((entry) => {
    if (entry.employeeId !== employeeId) return entry;
    const next: FinancialEntry = { ...entry, noPayments: false };
    delete next.noPaymentsFrom;
    return next;
  });
}

export type AmountReading = { value: number; error?: undefined } | { value?: undefined; error: string };

export const AMOUNT_UNREADABLE = 'Valor não reconhecido: digite como 1.850,00.';
export const AMOUNT_NEGATIVE = 'Digite o valor sem o sinal de menos.';

/** Reais from the typed digits, rounded half up to the cent on the digits themselves (no binary error). */
const readCents = (whole: string, fraction: string): number => {
  const digits = `${fraction}000`;
  const cents = Number(whole || '0') * 100 + Number(digits.slice(0, 2)) + (Number(digits[2]) >= 5 ? 1 : 0);
  return cents / 100;
};
/** Thousands grouped by `sep`: "1.850", "12.345.678"; a first group of 0 is not a grouping. */
const grouped = (whole: string, sep: string) => new RegExp(`^[1-9]\\d{0,2}(\\${sep}\\d{3})+$`).test(whole);

/**
 * An amount as a Brazilian types it, in reais rounded to the cent: a dot
 * groups thousands and a comma is the decimal mark ("1.850" is 1.850,00;
 * "1.850,5" is 1.850,50). Where the text cannot be Brazilian it is still read
 * as meant: a single dot that groups nothing is a decimal point ("0.5",
 * "1234.56"), and with both marks the last one is the decimal mark
 * ("1,850.00"). Half-typed amounts read as far as they go ("0," is 0), so an
 * amount can be typed key by key. Empty text is 0; anything else is an error.
 */
export function parseAmountInput(text: string): AmountReading {
  const t = String(text ?? '').trim().replace(/^R\$\s*/, '');
  if (t === '') return { value: 0 };
  if (t.startsWith('-')) return { error: AMOUNT_NEGATIVE };
  if (!/^[\d.,]+$/.test(t)) return { error: AMOUNT_UNREADABLE };
  // A lone mark is the first key of ",5".
  if (!/\d/.test(t)) return t.length === 1 ? { value: 0 } : { error: AMOUNT_UNREADABLE };
  const lastComma = t.lastIndexOf(',');
  const lastDot = t.lastIndexOf('.');
  const decimalMark = lastComma >= 0 && lastDot >= 0 ? (lastComma > lastDot ? ',' : '.') : lastComma >= 0 ? ',' : null;
  if (decimalMark) {
    const at = t.lastIndexOf(decimalMark);
    const whole = t.slice(0, at);
    const fraction = t.slice(at + 1);
    const groupMark = decimalMark === ',' ? '.' : ',';
    if (!/^\d*$/.test(fraction)) return { error: AMOUNT_UNREADABLE };
    if (/^\d*$/.test(whole)) return { value: readCents(whole, fraction) };
    if (grouped(whole, groupMark)) return { value: readCents(whole.split(groupMark).join(''), fraction) };
    return { error: AMOUNT_UNREADABLE };
  }
  // Dots only.
  if (lastDot < 0) return { value: readCents(t, '') };
  if (grouped(t, '.')) return { value: readCents(t.split('.').join(''), '') };
  if (t.indexOf('.') === lastDot) return { value: readCents(t.slice(0, lastDot), t.slice(lastDot + 1)) };
  return { error: AMOUNT_UNREADABLE };
}

/** An amount as the payroll input shows it: nothing for 0, else Brazilian form ("2.100,50"). */
export function amountInputText(value: number): string {
  return value ? formatDecimal(value) : '';
}
