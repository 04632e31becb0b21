// Money in Brazilian Portuguese words, for receipts. The figure printed next
// to the words must come from the same whole number of cents, or a receipt
// could read "R$ 1,00" beside "um real e um centavo": use `amountFigureAndWords`.
import { formatCurrency, toCents } from '../shared/domain/format';

const UNITS = ['', 'um', 'dois', 'três', 'quatro', 'cinco', 'seis', 'sete', 'oito', 'nove'];
const TEENS = ['dez', 'onze', 'doze', 'treze', 'quatorze', 'quinze', 'dezesseis', 'dezessete', 'dezoito', 'dezenove'];
const TENS = ['', '', 'vinte', 'trinta', 'quarenta', 'cinquenta', 'sessenta', 'setenta', 'oitenta', 'noventa'];
const HUNDREDS = ['', 'cento', 'duzentos', 'trezentos', 'quatrocentos', 'quinhentos', 'seiscentos', 'setecentos', 'oitocentos', 'novecentos'];

/** A whole number 0 to 999 in words. */
export function hundredsInWords(n: number): string {
  if (n === 0) return 'zero';
  if (n === 100) return 'cem';
  const words: string[] = [];
  const hundreds = Math.floor(n / 100);
  const rest = n % 100;
  if (hundreds > 0) words.push(HUNDREDS[hundreds]);
  if (rest > 0) {
    if (rest < 10) words.push(UNITS[rest]);
    else if (rest < 20) words.push(TEENS[rest - 10]);
    else {
      const units = rest % 10;
      words.push(units ? `${TENS[Math.floor(rest / 10)]} e ${UNITS[units]}` : TENS[Math.floor(rest / 10)]);
    }
  }
  return words.join(' e ');
}

const GROUPS: Array<[size: number, one: string, many: string]> = [
  [1_000_000_000, 'bilhão', 'bilhões'],
  [1_000_000, 'milhão', 'milhões'],
  [1_000, 'mil', 'mil'],
];

/** A whole number 0 to 999.999.999.999 in words ("dois bilhões, um milhão e mil"). */
export function numberInWords(value: number): string {
  if (value === 0) return 'zero';
  let n = Math.floor(value);
  const parts: string[] = [];
  for (const [size, one, many] of GROUPS) {
    const count = Math.floor(n / size);
    if (count > 0) {
      parts.push(size === 1_000 && count === 1 ? 'mil' : `${hundredsInWords(count)} ${count === 1 ? one : many}`);
      n %= size;
    }
  }
  if (n > 0) parts.push(hundredsInWords(n));
  if (parts.length === 1) return parts[0];
  return `${parts.slice(0, -1).join(', ')} e ${parts[parts.length - 1]}`;
}

/** Whole cents of an amount as documents print it: negative and unreadable amounts count 0. */
export function amountCents(amount: number): number {
  if (typeof amount !== 'number' || !Number.isFinite(amount) || amount < 0) return 0;
  return toCents(amount);
}

/** A whole number of cents in words ("mil e um reais e cinco centavos"). */
export function centsInWords(cents: number): string {
  const reais = Math.floor(cents / 100);
  const centavos = cents % 100;
  const parts: string[] = [];
  if (reais > 0) parts.push(`${numberInWords(reais)} ${reais === 1 ? 'real' : 'reais'}`);
  if (centavos > 0) parts.push(`${numberInWords(centavos)} ${centavos === 1 ? 'centavo' : 'centavos'}`);
  return parts.length ? parts.join(' e ') : 'zero reais';
}

/** The printed figure and the words of one amount, both from the same cents. */
export function amountFigureAndWords(amount: number): { cents: number; figure: string; words: string } {
  const cents = amountCents(amount);
  return { cents, figure: formatCurrency(cents / 100), words: centsInWords(cents) };
}
