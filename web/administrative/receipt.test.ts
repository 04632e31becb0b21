import { describe, expect, it } from 'vitest';
import type { FinancialEntry } from '../shared/domain/records';
import { payrollPrefill, periodDays, printedReais, receiptItems, receiptTotals, typedDays, type ReceiptFigures, type ReceiptLine } from './receipt';
import { amountFigureAndWords } from '../documents/amountInWords';

const base: ReceiptFigures = {
  kind: 'salary',
  month: '2026-03',
  periodStart: '2026-03-01',
  periodEnd: '2026-03-31',
  dayMode: 'worked',
  dayCount: '30',
  grossText: '3.000,00',
  advanceText: '',
  additions: [],
  discounts: [],
};
const line = (name: string, mode: ReceiptLine['mode'], value: string, id = 1): ReceiptLine => ({ id, name, mode, value });
const figures = (over: Partial<ReceiptFigures>) => ({ ...base, ...over });

describe('salary receipt items', () => {
  it.each<[string, Partial<ReceiptFigures>, Array<[string, string]>, string]>([
    ['30 days worked', {}, [['+ Saldo de salário - 30 dias trabalhados', '3.000,00']], '3.000,00'],
    ['"missing" with 0 days: the base salary, no missing line', { dayMode: 'missing', dayCount: '0' }, [['+ Salário base - 30 dias', '3.000,00']], '3.000,00'],
    ['4 days missing', { dayMode: 'missing', dayCount: '4' }, [['+ Salário base - 30 dias', '3.000,00'], ['- 4 dias faltantes', '400,00']], '2.600,00'],
    [
      'percentages are of the proportional salary',
      { dayCount: '15', additions: [line('Comissão', 'percent', '10')], discounts: [line('Faltas', 'percent', '10')] },
      [['+ Saldo de salário - 15 dias trabalhados', '1.500,00'], ['+ Comissão (10% do bruto)', '150,00'], ['- Faltas (10% do bruto)', '150,00']],
      '1.500,00',
    ],
    [
      'an addition of 0 is left out, a discount of 0 printed; empty names get the default; the advance last',
      {
        additions: [line('Zero', 'value', ''), line(' ', 'value', '100,00', 2), line('', 'percent', '12,5', 3)],
        discounts: [line('', 'value', '0,00'), line('Vale', 'value', '50,00', 2)],
        advanceText: '1.000,00',
      },
      [
        ['+ Saldo de salário - 30 dias trabalhados', '3.000,00'],
        ['+ Valor adicional', '100,00'],
        ['+ Valor adicional (12,5% do bruto)', '375,00'],
        ['- Desconto', '0,00'],
        ['- Vale', '50,00'],
        ['- Adiantamento 20/03', '1.000,00'],
      ],
      '2.425,00',
    ],
    ['45 days count as 30', { dayCount: '45' }, [['+ Saldo de salário - 30 dias trabalhados', '3.000,00']], '3.000,00'],
    ['a non-numeric count is 0: "worked" pays nothing', { dayCount: 'abc' }, [['+ Saldo de salário - 0 dias trabalhados', '0,00']], '0,00'],
    ['an empty count is 0: "missing" pays 30 days', { dayMode: 'missing', dayCount: '' }, [['+ Salário base - 30 dias', '3.000,00']], '3.000,00'],
    ['a fraction stays a fraction', { dayCount: '10.5' }, [['+ Saldo de salário - 10,5 dias trabalhados', '1.050,00']], '1.050,00'],
    ['discounts and advance above the salary: net 0', { discounts: [line('Multa', 'value', '2.500,00')], advanceText: '600,00' }, [
      ['+ Saldo de salário - 30 dias trabalhados', '3.000,00'], ['- Multa', '2.500,00'], ['- Adiantamento 20/03', '600,00'],
    ], '0,00'],
  ])('%s', (_case, over, items, net) => {
    const f = figures(over);
    const t = receiptTotals(f);
    expect(receiptItems(f, t)).toEqual(items);
    expect(amountFigureAndWords(printedReais(t.net)).figure.replace('R$\u00a0', '')).toBe(net);
  });

  it('the advance receipt has one line and pays the advance', () => {
    const f = figures({ kind: 'advance', month: '2026-11', advanceText: '800,00', additions: [line('x', 'value', '10,00')] });
    expect(receiptItems(f)).toEqual([['+ Adiantamento salarial 20/11', '800,00']]);
    expect(receiptTotals(f).total).toBe(80000);
  });

  it('gross 1.000,35 and 19 days: the figure and the words come from the same cents', () => {
    const f = figures({ grossText: '1.000,35', dayCount: '19' });
    const t = receiptTotals(f);
    const printed = amountFigureAndWords(printedReais(t.total));
    expect(printed.figure).toBe('R$\u00a0633,56');
    expect(printed.words).toBe('seiscentos e trinta e três reais e cinquenta e seis centavos');
    expect(receiptItems(f, t)[0][1]).toBe('633,56');
  });
});

// The printed value column read back as cents, with each line's sign.
const cents = (value: string) => Math.round(Number(value.replace(/\./g, '').replace(',', '.')) * 100);
const signedSum = (items: Array<[string, string]>) => items.reduce((acc, [label, value]) => acc + (label.startsWith('-') ? -1 : 1) * cents(value), 0);
const percent = (name: string, value: string, id: number) => line(name, 'percent', value, id);

describe('printed lines add up to the printed total', () => {
  it.each<[string, Partial<ReceiptFigures>, string, string]>([
    ['gross 1.234,56 with 7,5 %, 2,3 % and 1,1 % discounts', {
      grossText: '1.234,56', discounts: [percent('INSS', '7,5', 1), percent('Plano', '2,3', 2), percent('Sindicato', '1,1', 3)],
    }, '134,56', '1.100,00'],
    ['percent additions of an odd proportional salary', {
      grossText: '1.000,35', dayCount: '19', additions: [percent('Comissão', '3,3', 1), percent('Prêmio', '1,7', 2)], discounts: [percent('Vale', '0,7', 3)],
    }, '4,43', '660,81'],
    ['7 days missing of 1.000,35 with a discount and the advance', {
      grossText: '1.000,35', dayMode: 'missing', dayCount: '7', discounts: [percent('INSS', '7,5', 1)], advanceText: '100,00',
    }, '57,52', '609,41'],
  ])('%s', (_case, over, discounts, net) => {
    const f = figures(over);
    const t = receiptTotals(f);
    const items = receiptItems(f, t);
    expect(signedSum(items)).toBe(t.total);
    expect(amountFigureAndWords(printedReais(t.total)).figure.replace('R$\u00a0', '')).toBe(net);
    expect(amountFigureAndWords(printedReais(t.discountsTotal)).figure.replace('R$\u00a0', '')).toBe(discounts);
  });
});

describe('days', () => {
  it.each([
    ['2026-03-01', '2026-03-31', 30],
    ['2026-02-01', '2026-02-28', 28],
    ['2026-03-10', '2026-03-10', 1],
    ['2026-03-10', '2026-03-09', 0],
    ['', '2026-03-09', 0],
    ['2026-02-30', '2026-03-09', 0],
    ['2026-03-29', '2026-03-30', 2],
  ])('period %s to %s has %i days', (start, end, days) => expect(periodDays(start, end)).toBe(days));

  it.each([['30', 30], ['-3', 0], ['31', 30], [' 7 ', 7], ['', 0], ['x', 0]])('day count %j reads %d', (text, n) => {
    expect(typedDays(text)).toBe(n);
  });
});

describe('prefill from the payroll entry of the month', () => {
  const entries = [
    { id: 1, employeeId: 7, period: '2026-03', salary: 2500.5, advance: 1000, vacation: 0, severance: 0 },
    { id: 2, employeeId: 8, period: '2026-03', advance: 0, vacation: 0, severance: 0 } as unknown as FinancialEntry,
    { id: 3, employeeId: 9, period: '2026-03', salary: 2000, advance: 800, vacation: 0, severance: 0 },
    { id: 4, employeeId: 9, period: '2026-04', salary: 9999, advance: 9999, vacation: 0, severance: 0 },
    { id: 5, employeeId: 9, period: '2026-03', salary: 3000, advance: 1200, vacation: 0, severance: 0 },
  ] as FinancialEntry[];

  it.each([
    ['salary kind, entry found: gross, advance emptied', '7', '2026-03', 'salary', { grossText: '2.500,50', advanceText: '' }],
    ['advance kind, entry found: gross and advance', '7', '2026-03', 'advance', { grossText: '2.500,50', advanceText: '1.000,00' }],
    ['missing salary counts 0', '8', '2026-03', 'salary', { grossText: '0,00', advanceText: '' }],
    ['salary kind, no entry: advance emptied', '7', '2026-04', 'salary', { advanceText: '' }],
    ['advance kind, no entry: nothing changes', '7', '2026-04', 'advance', null],
    ['no employee', '', '2026-03', 'advance', null],
    // Two entries of one month (an older list, a merge): the last counts, as on the payroll page.
    ['two entries: the last one', '9', '2026-03', 'advance', { grossText: '3.000,00', advanceText: '1.200,00' }],
  ])('%s', (_case, id, month, kind, expected) => {
    expect(payrollPrefill(entries, id, month, kind as never)).toEqual(expected);
  });
});
