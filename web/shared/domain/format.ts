// How amounts, money fields and CPF/CNPJ numbers are written and read back in
// pt-BR: the masks of the input fields and the figures of pages and documents.

import { isIsoDate, noonLocal, type IsoDate } from './dates';

/** Rounded to cents, halves up. */
export function roundCents(value: number): number {
  return Math.round(value * 100) / 100;
}

/** Whole cents of an amount (halves up); documents and sums work on these. */
export function toCents(value: number): number {
  return Math.round(value * 100 + Number.EPSILON * 100);
}

const currency = new Intl.NumberFormat('pt-BR', { style: 'currency', currency: 'BRL' });
/** "R$ 1.234,56" */
export function formatCurrency(value: number): string {
  return currency.format(Number.isFinite(value) ? value : 0);
}

const twoDecimals = new Intl.NumberFormat('pt-BR', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
/** "1.234,56" without the currency sign. */
export function formatDecimal(value: number): string {
  return twoDecimals.format(Number.isFinite(value) ? value : 0);
}

const shortDate = new Intl.DateTimeFormat('pt-BR', { day: '2-digit', month: 'short' });
/**
 * "05 mar" (the first full stop of the abbreviated month removed). A stored
 * text that is no calendar day is shown as typed: the formatter would throw.
 */
export function formatShortDate(date: IsoDate): string {
  if (!isIsoDate(date)) return typeof date === 'string' ? date : '';
  return shortDate.format(noonLocal(date)).replace('.', '');
}

export function maskCpf(text: string): string {
  let v = text.replace(/\D/g, '').slice(0, 11);
  v = v.replace(/^(\d{3})(\d)/, '$1.$2');
  v = v.replace(/^(\d{3})\.(\d{3})(\d)/, '$1.$2.$3');
  v = v.replace(/(\d{3})(\d{1,2})$/, '$1-$2');
  return v;
}

export function maskCnpj(text: string): string {
  let v = text.replace(/\D/g, '').slice(0, 14);
  v = v.replace(/^(\d{2})(\d)/, '$1.$2');
  v = v.replace(/^(\d{2})\.(\d{3})(\d)/, '$1.$2.$3');
  v = v.replace(/^(\d{2})\.(\d{3})\.(\d{3})(\d)/, '$1.$2.$3/$4');
  v = v.replace(/(\d{4})(\d{1,2})$/, '$1-$2');
  return v;
}

export function maskMoney(text: string): string {
  const digits = text.replace(/\D/g, '').slice(0, 10);
  if (!digits) return '';
  return twoDecimals.format(Number(digits) / 100);
}

/** A money amount as the money mask shows it ("12,40"); used to prefill inputs. */
export function moneyInputText(value: number | undefined): string {
  if (value === undefined || value === null || !Number.isFinite(value)) return '';
  return maskMoney(String(toCents(value)));
}

export function parseMoney(text: string): number {
  const normalised = String(text ?? '').replace(/\./g, '').replace(',', '.');
  if (normalised.trim() === '') return 0;
  const n = Number(normalised);
  return Number.isFinite(n) ? n : 0;
}
