// The wording of the warning letter: the gendered reference to the employee,
// the normalisation of the reason and the fixed legal paragraphs.
import type { IsoDate } from '../shared/domain/dates';
import type { Gender } from '../shared/domain/records';
import { formatLongDate } from './documentText';

export const DEFAULT_WARNING_REASON = 'falta injustificada, sem apresentação de justificativa válida';

export const genderedReference = (gender?: Gender | '') =>
  gender === 'Feminino' ? 'a colaboradora mencionada' : 'o colaborador mencionado';

export const roleLabel = (gender?: Gender | '') => (gender === 'Feminino' ? 'Colaboradora' : 'Colaborador');

const lowerFirst = (text: string) => (text ? text.charAt(0).toLowerCase() + text.slice(1) : '');
const collapse = (text: string) => text.trim().replace(/\s+/g, ' ');

// \b knows ASCII letters only; these know "á", "ç" and the rest.
const WORD_START = '(?<![\\p{L}\\p{M}\\p{N}_])';
const WORD_END = '(?![\\p{L}\\p{M}\\p{N}_])';
const STAFF = '(?:funcionári[oa]|colaborador|colaboradora)';
const MENTIONED = 'mencionad[oa]';

const LEADING_REFERENCES = new RegExp(
  `^(?:(?:(?:[oa]\\s+)?${STAFF}\\s+${MENTIONED}|a\\s+pessoa\\s+mencionada)${WORD_END}[,:\\s]*)+`,
  'iu',
);

/** The text led by the reference to the employee, any reference it began with replaced. */
export function employeeReference(text: string | null | undefined, gender?: Gender | ''): string {
  const rest = collapse(String(text ?? '')).replace(LEADING_REFERENCES, '').trim();
  const reference = genderedReference(gender);
  return rest ? `${reference} ${lowerFirst(rest)}` : reference;
}

const OPENING = /^(?:foi\s+constatado\s+que|foi\s+apurado\s+que|foi\s+verificado\s+que|constatou-se\s+que|ocorreu\s+que|ocorreu)(?![\p{L}\p{M}\p{N}_])[,:\s]*/iu;
const INFORMED_DATE = new RegExp(`${WORD_START}na\\s+data\\s+informada,?\\s*`, 'giu');
const MENTION = new RegExp(
  `${WORD_START}(?:(?:um|uma|o|a)\\s+${STAFF}(?:\\s+${MENTIONED})?|${STAFF}\\s+${MENTIONED}|a\\s+pessoa\\s+mencionada)${WORD_END}`,
  'giu',
);

/**
 * The reason as the letter prints it after "foi apurado que, no dia …,":
 * no opening formula of its own, no "na data informada", every mention of the
 * employee in the person's gender, and starting in lower case.
 */
export function normalizeWarningReason(reason: string, gender?: Gender | ''): string {
  let text = collapse(reason);
  text = text.replace(/\.+$/, '');
  text = text.replace(OPENING, '');
  text = text.replace(INFORMED_DATE, '');
  const reference = genderedReference(gender);
  text = text.replace(MENTION, () => reference);
  return lowerFirst(employeeReference(text, gender));
}

/** The days of the offence: filled in, each once, earliest first. */
export function offenceDates(entries: string[]): IsoDate[] {
  return [...new Set(entries.filter((d) => d.trim() !== ''))].sort();
}

/** "no dia 05 de março de 2026" or "nos dias A, B e C". */
export function offenceDatesText(dates: IsoDate[]): string {
  const long = dates.map(formatLongDate);
  if (long.length === 1) return `no dia ${long[0]}`;
  return `nos dias ${long.slice(0, -1).join(', ')} e ${long[long.length - 1]}`;
}

export function warningParagraphs(dates: IsoDate[], normalizedReason: string): [string, string] {
  return [
    `Vimos, pelo presente, aplicar-lhe advertência disciplinar, pois foi apurado que, ${offenceDatesText(dates)}, ${normalizedReason}. Tal conduta representa descumprimento das obrigações inerentes ao contrato de trabalho e poderá caracterizar desídia no desempenho das funções, na forma do art. 482, letra “e”, da Consolidação das Leis do Trabalho (CLT).`,
    'Esclarecemos, ainda, que a repetição de procedimentos como este poderá ser considerada ato faltoso, passível de suspensão e, consequentemente, de dispensa por justa causa, conforme o artigo 482 da CLT.',
  ];
}

export const WARNING_INCOMPLETE = 'Selecione um funcionário com sexo cadastrado ou informe nome, CPF e sexo, além das datas e do motivo.';
