// Calendar arithmetic for the whole application. A date is a calendar day
// written "YYYY-MM-DD"; a month is "YYYY-MM". Day counts go through UTC day
// numbers so that a daylight-saving change never moves them, and "today" is
// always the local calendar date (never toISOString, which is UTC).

export type IsoDate = string;
export type IsoMonth = string;

export interface DayParts {
  year: number;
  month: number; // 1..12
  day: number; // 1..31
}

const ISO_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
const ISO_MONTH = /^(\d{4})-(\d{2})$/;

const pad2 = (n: number) => String(n).padStart(2, '0');
const pad4 = (n: number) => String(n).padStart(4, '0');

export function isoFromParts(year: number, month: number, day: number): IsoDate {
  return `${pad4(year)}-${pad2(month)}-${pad2(day)}`;
}

/** The parts of a well-formed, existing calendar day; null otherwise. */
export function parseIsoDate(text: unknown): DayParts | null {
  if (typeof text !== 'string') return null;
  const m = ISO_DATE.exec(text);
  if (!m) return null;
  const year = Number(m[1]);
  const month = Number(m[2]);
  const day = Number(m[3]);
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  return { year, month, day };
}

export function isIsoDate(text: unknown): text is IsoDate {
  return parseIsoDate(text) !== null;
}

export function parseIsoMonth(text: unknown): { year: number; month: number } | null {
  if (typeof text !== 'string') return null;
  const m = ISO_MONTH.exec(text);
  if (!m) return null;
  const year = Number(m[1]);
  const month = Number(m[2]);
  if (month < 1 || month > 12) return null;
  return { year, month };
}

/**
 * A calendar day a date field may hand over: well formed, existing, with a
 * four-digit year. One more digit typed into the year ("20255") is refused;
 * the leading-zero years a field reports while a year is typed digit by digit
 * ("0002", "0020", "0202", "2025") pass, or the year could not be typed.
 */
export function isValidIsoDate(value: string): boolean {
  const p = parseIsoDate(value);
  return p !== null && p.year >= 1;
}

/** A month "YYYY-MM" a month field may hand over, with a four-digit year (see isValidIsoDate). */
export function isValidMonth(value: string): boolean {
  const p = parseIsoMonth(value);
  return p !== null && p.year >= 1;
}

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
const isLeapYear = (year: number) => year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0);

// Plain arithmetic: every date a page reads passes here, thousands per rendering.
export function daysInMonth(year: number, month: number): number {
  if (month === 2) return isLeapYear(year) ? 29 : 28;
  return MONTH_DAYS[month - 1] ?? new Date(Date.UTC(year, month, 0)).getUTCDate();
}

/** Local calendar date of the given moment (default: now). */
export function todayIso(now: Date = new Date()): IsoDate {
  return isoFromParts(now.getFullYear(), now.getMonth() + 1, now.getDate());
}

export function currentMonth(now: Date = new Date()): IsoMonth {
  return todayIso(now).slice(0, 7);
}

export function monthOf(date: IsoDate): IsoMonth {
  return date.slice(0, 7);
}

/** Days since 1970-01-01 of a calendar day, independent of the time zone. */
export function dayNumber(date: IsoDate): number {
  const p = parseIsoDate(date);
  if (!p) return NaN;
  return Math.round(Date.UTC(p.year, p.month - 1, p.day) / 86_400_000);
}

/** The calendar day of a day number; the empty text (no date) for a day number of no date. */
export function fromDayNumber(n: number): IsoDate {
  if (!Number.isFinite(n)) return '';
  const d = new Date(n * 86_400_000);
  return isoFromParts(d.getUTCFullYear(), d.getUTCMonth() + 1, d.getUTCDate());
}

/** Calendar days from `from` to `to` (positive when `to` is later). */
export function daysBetween(from: IsoDate, to: IsoDate): number {
  return dayNumber(to) - dayNumber(from);
}

export function addDays(date: IsoDate, days: number): IsoDate {
  return fromDayNumber(dayNumber(date) + days);
}

/**
 * Adds months keeping the day number; days beyond the end of a shorter month
 * run on into the next one (31 Jan + 1 month = 3 Mar, or 2 Mar in a leap year).
 */
export function addMonths(date: IsoDate, months: number): IsoDate {
  const p = parseIsoDate(date);
  if (!p) return date;
  const d = new Date(Date.UTC(p.year, p.month - 1 + months, p.day));
  return isoFromParts(d.getUTCFullYear(), d.getUTCMonth() + 1, d.getUTCDate());
}

export function addMonthsToMonth(month: IsoMonth, months: number): IsoMonth {
  const p = parseIsoMonth(month);
  if (!p) return month;
  const total = p.year * 12 + (p.month - 1) + months;
  return `${pad4(Math.floor(total / 12))}-${pad2((total % 12) + 1)}`;
}

export function firstDayOfMonth(month: IsoMonth): IsoDate {
  return `${month}-01`;
}

export function lastDayOfMonth(month: IsoMonth): IsoDate {
  const p = parseIsoMonth(month);
  if (!p) return `${month}-31`;
  return isoFromParts(p.year, p.month, daysInMonth(p.year, p.month));
}

/** The day of `month` with number `day`, clamped to the month's last day. */
export function clampedDayOfMonth(month: IsoMonth, day: number): IsoDate {
  const p = parseIsoMonth(month);
  if (!p) return `${month}-${pad2(day)}`;
  return isoFromParts(p.year, p.month, Math.max(1, Math.min(day, daysInMonth(p.year, p.month))));
}

/** 0 = Sunday … 6 = Saturday. */
export function weekday(date: IsoDate): number {
  const p = parseIsoDate(date);
  if (!p) return NaN;
  return new Date(Date.UTC(p.year, p.month - 1, p.day)).getUTCDay();
}

/** The day as a point in time at 12:00 local time, for display formatters (an invalid Date for no calendar day: check first). */
export function noonLocal(date: IsoDate): Date {
  return new Date(`${date}T12:00:00`);
}

/** "dd/mm/aaaa"; the empty text for no date. */
export function formatDateBR(date: IsoDate | undefined | null): string {
  const p = parseIsoDate(date);
  if (!p) return '';
  return `${pad2(p.day)}/${pad2(p.month)}/${pad4(p.year)}`;
}

/** Long month and year as the Brazilian locale writes them, first letter upper-cased. */
export function monthLabel(month: IsoMonth): string {
  const p = parseIsoMonth(month);
  if (!p) return month;
  const text = new Intl.DateTimeFormat('pt-BR', { month: 'long', year: 'numeric' }).format(
    noonLocal(isoFromParts(p.year, p.month, 1)),
  );
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/** Every day of a month in order. */
export function daysOfMonth(month: IsoMonth): IsoDate[] {
  const p = parseIsoMonth(month);
  if (!p) return [];
  const n = daysInMonth(p.year, p.month);
  return Array.from({ length: n }, (_, i) => isoFromParts(p.year, p.month, i + 1));
}
