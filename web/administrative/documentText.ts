// Texts that the receipts and the warning letter share: dates in the long
// form, the place of issue, the company's CNPJ and the file names.
import { parseIsoDate, type IsoDate } from '../shared/domain/dates';
import type { CompanyCnpjs } from '../shared/domain/records';

const MONTH_NAMES = [
  'janeiro', 'fevereiro', 'março', 'abril', 'maio', 'junho',
  'julho', 'agosto', 'setembro', 'outubro', 'novembro', 'dezembro',
];
const pad2 = (n: number) => String(n).padStart(2, '0');

/** "05 de março de 2026"; the empty text for an empty or unreadable date. */
export function formatLongDate(date: IsoDate): string {
  const p = parseIsoDate(date);
  if (!p) return '';
  return `${pad2(p.day)} de ${MONTH_NAMES[p.month - 1]} de ${p.year}`;
}

/** Where a document is issued: the stores of Varnela issue there, all others in Ostrelha. */
export function placeOfIssue(company: string): string {
  return /varnela/i.test(company) ? 'Varnela' : 'Ostrelha';
}

export const CNPJ_MISSING = 'CNPJ não informado';

/**
 * The CNPJ recorded for a store. Store names are typed by users, so they are
 * looked up as own keys only: a store called "constructor" has no CNPJ unless
 * one was recorded for it.
 */
export function companyCnpjOf(cnpjs: CompanyCnpjs, company: string): string {
  if (!company || !Object.prototype.hasOwnProperty.call(cnpjs, company)) return '';
  const value = cnpjs[company];
  return typeof value === 'string' ? value.trim() : '';
}

/** The CNPJ line of a document. */
export function cnpjLine(cnpjs: CompanyCnpjs, company: string): string {
  return companyCnpjOf(cnpjs, company) || CNPJ_MISSING;
}

// Characters no file system of the users' computers accepts in a name.
const FORBIDDEN = /[\\/:*?"<>|]/g;

/** First and last word of a name ("Funcionário" without one). */
function shortName(name: string): string {
  const words = name.trim().split(/\s+/).filter(Boolean);
  if (words.length === 0) return 'Funcionário';
  return words.length === 1 ? words[0] : `${words[0]} ${words[words.length - 1]}`;
}

/** "Salário - Ana Souza 05.03.pdf": kind, first and last name, day and month. */
export function documentFileName(kind: string, name: string, date: IsoDate): string {
  const cleanKind = kind.replace(FORBIDDEN, '').trim();
  const person = shortName(String(name ?? '')).replace(FORBIDDEN, '').trim();
  const [, month = '', day = ''] = String(date ?? '').split('-');
  return `${cleanKind} - ${person} ${day}.${month}.pdf`;
}
