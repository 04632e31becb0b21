import { describe, expect, it } from 'vitest';
import { cnpjLine, documentFileName, formatLongDate, placeOfIssue } from './documentText';

describe('documentFileName', () => {
  it.each([
    ['Salário', 'Ana Beatriz  de Souza', '2026-03-05', 'Salário - Ana Souza 05.03.pdf'],
    ['Recibo', '  Bruno  ', '2026-12-31', 'Recibo - Bruno 31.12.pdf'],
    ['Advertência', '', '2026-01-09', 'Advertência - Funcionário 09.01.pdf'],
    ['Adiantamento', 'João/Pedro "Zé" Lima?', '2026-07-20', 'Adiantamento - JoãoPedro Lima 20.07.pdf'],
    ['Sal:ário*', 'a|b <c>', '2026-03-05', 'Salário - ab c 05.03.pdf'],
  ])('%s, %j, %s', (kind, name, date, expected) => {
    expect(documentFileName(kind, name, date)).toBe(expected);
  });
});

describe('document texts', () => {
  it('writes dates in the long form', () => {
    expect(formatLongDate('2026-03-05')).toBe('05 de março de 2026');
    expect(formatLongDate('')).toBe('');
  });

  it.each([
    ['Mercado VARNELA Centro', 'Varnela'],
    ['Loja Sul', 'Ostrelha'],
    ['', 'Ostrelha'],
  ])('place of issue of %j is %s', (company, place) => expect(placeOfIssue(company)).toBe(place));

  it('looks a store CNPJ up as an own entry only', () => {
    const cnpjs = { 'Loja Sul': '11.222.333/0001-44', Vazia: '  ' };
    expect(cnpjLine(cnpjs, 'Loja Sul')).toBe('11.222.333/0001-44');
    expect(cnpjLine(cnpjs, 'Vazia')).toBe('CNPJ não informado');
    expect(cnpjLine(cnpjs, 'constructor')).toBe('CNPJ não informado');
    expect(cnpjLine(cnpjs, '__proto__')).toBe('CNPJ não informado');
    expect(cnpjLine({ ...cnpjs, constructor: '99.888.777/0001-66' }, 'constructor')).toBe('99.888.777/0001-66');
  });
});
