// The salary and advance receipts' arithmetic. Every printed line is worked
// out and rounded once, to whole cents, and the totals add up those rounded
// lines: the lines on paper always sum to the total, and a figure and its
// words always agree.
import { daysBetween, firstDayOfMonth, isIsoDate, lastDayOfMonth, parseIsoMonth, type IsoDate, type IsoMonth } from '../shared/domain/dates';
import { type FinancialEntry } from '../shared/domain/records';
import { entryOf } from '../shared/domain/payrollEntry';
import { formatDecimal, moneyInputText, parseMoney, toCents } from '../shared/domain/format';

export type ReceiptKind = 'salary' | 'advance';
export type DayCountMode = 'worked' | 'missing';
export type AdjustmentMode = 'value' | 'percent';

export interface ReceiptLine {
  id: number;
  name: string;
  mode: AdjustmentMode;
  value: string;
}

export interface ReceiptFigures {
  kind: ReceiptKind;
  month: IsoMonth;
  periodStart: IsoDate;
  periodEnd: IsoDate;
  dayMode: DayCountMode;
  dayCount: string;
  grossText: string;
  advanceText: string;
  additions: ReceiptLine[];
  discounts: ReceiptLine[];
}

/** Every amount in whole cents, as its line is printed. */
export interface ReceiptTotals {
  /** Days typed, 0-30. */
  typedDays: number;
  paidDays: number;
  gross: number;
  proportional: number;
  additionsTotal: number;
  discountsTotal: number;
  advance: number;
  net: number;
  /** What the receipt pays: the net (salary) or the advance. */
  total: number;
  periodDays: number;
}

/** The day count as typed, 0 when it is not a number, limited to 0-30 (fractions stay). */
export function typedDays(text: string): number {
  const n = Number(String(text ?? '').trim() === '' ? 0 : text);
  if (!Number.isFinite(n)) return 0;
  return Math.min(30, Math.max(0, n));
}

/** Days of the period from start to end, both included, at most 30; 0 for an invalid period. */
export function periodDays(start: IsoDate, end: IsoDate): number {
  if (!isIsoDate(start) || !isIsoDate(end)) return 0;
  const days = daysBetween(start, end);
  if (days < 0) return 0;
  return Math.min(30, days + 1);
}

/** A percentage typed into a line: digits, "," and "." only, at most 6 characters. */
export function percentInput(text: string): string {
  return text.replace(/[^\d,.]/g, '').slice(0, 6);
}

const moneyCents = (text: string) => toCents(parseMoney(text));

/** A line's amount in cents; every percentage is taken of the proportional salary, whatever the label says. */
export function lineAmount(line: ReceiptLine, proportionalCents: number): number {
  return line.mode === 'percent' ? (proportionalCents * parseMoney(line.value)) / 100 : moneyCents(line.value);
}

/** A line's amount as printed: whole cents. */
export function printedLineAmount(line: ReceiptLine, proportionalCents: number): number {
  return wholeCents(lineAmount(line, proportionalCents));
}

const sum = (lines: ReceiptLine[], proportional: number) => lines.reduce((acc, line) => acc + printedLineAmount(line, proportional), 0);

// Each line is rounded where it is worked out (a half cent, "1.000,35 ÷ 30 ×
// 19" = 63.355,5 cents, rounds up as it would on paper), and the totals are
// sums of those lines, so 7,5 %, 2,3 % and 1,1 % of 1.234,56 are printed as
// 92,59 + 28,39 + 13,58 and discount 134,56, not the 134,57 of the exact sum.
export function receiptTotals(f: ReceiptFigures): ReceiptTotals {
  const n = typedDays(f.dayCount);
  const paidDays = f.dayMode === 'worked' ? n : 30 - n;
  const gross = moneyCents(f.grossText);
  const exact = (gross * paidDays) / 30;
  // "missing" prints the base salary and the missing days: the proportional is what is left between them.
  const proportional = f.dayMode === 'missing' ? gross - wholeCents(gross - exact) : wholeCents(exact);
  const additionsTotal = sum(f.additions, proportional);
  const discountsTotal = sum(f.discounts, proportional);
  const advance = moneyCents(f.advanceText);
  const net = Math.max(0, proportional + additionsTotal - discountsTotal - advance);
  return {
    typedDays: n,
    paidDays,
    gross,
    proportional,
    additionsTotal,
    discountsTotal,
    advance,
    net,
    total: f.kind === 'salary' ? net : advance,
    periodDays: periodDays(f.periodStart, f.periodEnd),
  };
}

/**
 * Whole cents of an amount in cents, halves up. The tiny nudge only undoes
 * binary representation error: real amounts here are multiples of 1/3000 cent.
 */
export function wholeCents(cents: number): number {
  return Math.round(cents + 1e-6);
}

/** Reais as printed: a whole number of cents, so a figure and its words agree. */
export const printedReais = (cents: number) => wholeCents(cents) / 100;

/** A value-column figure: "1.234,56". */
export function columnValue(cents: number): string {
  return formatDecimal(printedReais(cents));
}

const percentFormat = new Intl.NumberFormat('pt-BR', { maximumFractionDigits: 3 });
const numberFormat = new Intl.NumberFormat('pt-BR', { maximumFractionDigits: 20, useGrouping: false });

function lineLabel(line: ReceiptLine, fallback: string): string {
  const name = line.name.trim() || fallback;
  return line.mode === 'percent' ? `${name} (${percentFormat.format(parseMoney(line.value))}% do bruto)` : name;
}

/** The month's number, two digits, as the receipts print it ("03"). */
export function monthDigits(month: IsoMonth): string {
  return month.slice(5, 7);
}

/** The item lines of a receipt: label and value column. */
export function receiptItems(f: ReceiptFigures, t: ReceiptTotals = receiptTotals(f)): Array<[label: string, value: string]> {
  const mm = monthDigits(f.month);
  if (f.kind === 'advance') return [[`+ Adiantamento salarial 20/${mm}`, columnValue(t.advance)]];
  const items: Array<[string, string]> = [];
  const n = numberFormat.format(t.typedDays);
  if (f.dayMode === 'worked') {
    items.push([`+ Saldo de salário - ${n} dias trabalhados`, columnValue(t.proportional)]);
  } else {
    items.push(['+ Salário base - 30 dias', columnValue(t.gross)]);
    if (t.typedDays > 0) items.push([`- ${n} dias faltantes`, columnValue(t.gross - t.proportional)]);
  }
  for (const line of f.additions) {
    const amount = printedLineAmount(line, t.proportional);
    if (amount !== 0) items.push([`+ ${lineLabel(line, 'Valor adicional')}`, columnValue(amount)]);
  }
  for (const line of f.discounts) items.push([`- ${lineLabel(line, 'Desconto')}`, columnValue(printedLineAmount(line, t.proportional))]);
  if (t.advance > 0) items.push([`- Adiantamento 20/${mm}`, columnValue(t.advance)]);
  return items;
}

/** The period of a month: its first and last day, 30 days worked. */
export function monthDefaults(month: IsoMonth): { periodStart: IsoDate; periodEnd: IsoDate; dayMode: DayCountMode; dayCount: string } | null {
  if (!parseIsoMonth(month)) return null;
  return { periodStart: firstDayOfMonth(month), periodEnd: lastDayOfMonth(month), dayMode: 'worked', dayCount: '30' };
}

/**
 * What the month's payroll entry of the chosen employee puts into the form:
 * the gross salary, and the advance on the advance receipt (emptied on the
 * salary receipt, where it is the advance already paid). Null: nothing changes.
 */
export function payrollPrefill(
  entries: FinancialEntry[],
  employeeId: string,
  month: IsoMonth,
  kind: ReceiptKind,
): { grossText?: string; advanceText: string } | null {
  const entry = employeeId === '' ? undefined : entryOf(entries, Number(employeeId), month);
  if (!entry) return kind === 'salary' ? { advanceText: '' } : null;
  return {
    grossText: moneyInputText(Number(entry.salary ?? 0) || 0),
    advanceText: kind === 'advance' ? moneyInputText(Number(entry.advance ?? 0) || 0) : '',
  };
}

export const RECEIPT_INCOMPLETE = 'Selecione um funcionário ou informe nome e CPF, além da empresa, competência, data e valores.';
export const PERIOD_INVALID = 'Informe uma data inicial e uma data final válidas para o período do recibo.';
