import { describe, expect, it } from 'vitest';
import {
  EMPLOYEE_SHAPE, EVENT_SHAPE, FINANCIAL_ENTRY_SHAPE, OCCURRENCE_SHAPE, TAX_GUIDE_SHAPE, cnpjsWithUnreadable, putBackRecords, readCnpjs, readRecords,
  readTexts, withUnreadable, type Shape,
} from './readState';

const ABSENT = Symbol('absent');
const viewOf = (shape: Shape, record: unknown) => readRecords<Record<string, unknown>>([record], shape).readable[0];

describe('reading a record field by field', () => {
  // [kind, shape, field, stored value, what the pages read (ABSENT: the field is left out)]
  it.each([
    ['date', EMPLOYEE_SHAPE, 'hiredAt', '2024-01-10', '2024-01-10'],
    ['date', EMPLOYEE_SHAPE, 'hiredAt', '', ''],
    ['date', EMPLOYEE_SHAPE, 'hiredAt', '10/01/2024', '2024-01-10'],
    ['date', EMPLOYEE_SHAPE, 'hiredAt', 1704844800000, ABSENT],
    ['date', EMPLOYEE_SHAPE, 'terminationDate', 'ontem', ABSENT],
    ['date', EMPLOYEE_SHAPE, 'birthDate', '2024-02-30', ABSENT],
    ['date', EMPLOYEE_SHAPE, 'birthDate', '2024-02-29', '2024-02-29'],
    ['date', EMPLOYEE_SHAPE, 'birthDate', '2023-02-29', ABSENT],
    ['date', EMPLOYEE_SHAPE, 'birthDate', '29/02/1900', ABSENT],
    ['date', EMPLOYEE_SHAPE, 'birthDate', '29/02/2000', '2000-02-29'],
    ['date', EMPLOYEE_SHAPE, 'hiredAt', '2024-04-31', ABSENT],
    ['date', EMPLOYEE_SHAPE, 'hiredAt', '2024-01-1x', ABSENT],
    ['date', EMPLOYEE_SHAPE, 'hiredAt', '2024-00-10', ABSENT],
    ['date', EMPLOYEE_SHAPE, 'hiredAt', ' 2024-01-1', ABSENT],
    ['date', EMPLOYEE_SHAPE, 'noticeEnd', '2024-13-01', ABSENT],
    ['date', OCCURRENCE_SHAPE, 'date', 20260105, ''],
    ['date', FINANCIAL_ENTRY_SHAPE, 'salaryPaidAt', { dia: 5 }, ABSENT],
    ['month', FINANCIAL_ENTRY_SHAPE, 'period', '2026-1', ''],
    ['month', TAX_GUIDE_SHAPE, 'period', 202601, ''],
    ['money', EMPLOYEE_SHAPE, 'dailyFare', '12,40', 12.4],
    ['money', EMPLOYEE_SHAPE, 'cardDailyFare', '1.234,56', 1234.56],
    ['money', EMPLOYEE_SHAPE, 'cardDailyFare', 'R$ 4,50', 4.5],
    ['money', EMPLOYEE_SHAPE, 'cardDailyFare', '4.5', 4.5],
    ['money', EMPLOYEE_SHAPE, 'cardDailyFare', '1.234', ABSENT],
    ['money', FINANCIAL_ENTRY_SHAPE, 'salary', 'mil reais', ABSENT],
    ['money', EVENT_SHAPE, 'totalAmount', true, ABSENT],
    ['number', EMPLOYEE_SHAPE, 'advance', '3', 3],
    ['number', EMPLOYEE_SHAPE, 'id', '7', 7],
    ['number', EVENT_SHAPE, 'employeeId', 'um', ABSENT],
    ['number', OCCURRENCE_SHAPE, 'days', 'x', ABSENT],
    ['list', EMPLOYEE_SHAPE, 'workDays', ['1', '2', '3'], [1, 2, 3]],
    ['list', EMPLOYEE_SHAPE, 'workDays', [1, '6', 0], [1, 6, 0]],
    ['list', EMPLOYEE_SHAPE, 'workDays', 'seg', ABSENT],
    ['list', EMPLOYEE_SHAPE, 'workDays', [1, 9], ABSENT],
    ['list', EMPLOYEE_SHAPE, 'workDays', [1, 'seg'], ABSENT],
    ['text', EMPLOYEE_SHAPE, 'employee', { nome: 'Rui' }, ''],
    ['text', EMPLOYEE_SHAPE, 'cpf', 12345678901, '12345678901'],
    ['text', EMPLOYEE_SHAPE, 'role', ['Caixa'], ABSENT],
    ['text', TAX_GUIDE_SHAPE, 'description', false, ABSENT],
    ['boolean', EMPLOYEE_SHAPE, 'active', 'sim', ABSENT],
    ['boolean', EMPLOYEE_SHAPE, 'active', 'false', false],
    ['boolean', EMPLOYEE_SHAPE, 'formalEmployment', 0, ABSENT],
    ['boolean', TAX_GUIDE_SHAPE, 'paid', null, ABSENT],
  ])('%s %s: %j reads as %j', (_kind, shape, field, stored, read) => {
    const record = { id: 1, employee: 'Ana', employeeId: 2, period: '2026-01', date: '2026-01-05', type: 'Falta', [field]: stored };
    const view = viewOf(shape, record);
    if (read === ABSENT) expect(view).not.toHaveProperty(field);
    else expect(view[field]).toEqual(read);
    // Every other field reads as stored, and the stored record is not touched.
    for (const [name, value] of Object.entries(record)) if (name !== field && name in shape.fields) expect(view[name]).toEqual(value);
    expect(record[field]).toBe(stored);
  });

  it('keeps every record on the pages; only what is not a record stays aside', () => {
    const ana = { id: 1, employee: 'Ana', advance: '3' };
    const list = [null, ana, 5, { id: 'x' }, ['a']];
    const { readable, unreadable } = readRecords<Record<string, unknown>>(list, EMPLOYEE_SHAPE);
    expect(readable).toEqual([{ id: 1, employee: 'Ana', advance: 3 }, { employee: '' }]);
    expect(unreadable).toEqual([null, 5, ['a']]);
    expect(readRecords('not a list', EMPLOYEE_SHAPE)).toMatchObject({ readable: [], unreadable: [] });
  });

  it('reads each list and record once: the same objects come back, and a list that reads as stored is the list itself', () => {
    const good = [{ id: 1, employee: 'Ana', secondCardType: 'Rodalto', extra: { any: 'thing' } }, { id: 2, employee: 'Bia' }];
    expect(readRecords(good, EMPLOYEE_SHAPE).readable).toBe(good);
    const odd = { id: 3, employee: 'Caio', dailyFare: '12,40' };
    const first = readRecords([...good, odd], EMPLOYEE_SHAPE);
    expect(readRecords([odd, ...good], EMPLOYEE_SHAPE).readable[0]).toBe(first.readable[2]);
  });
});

describe('handing a list back', () => {
  const odd = { id: 5, employee: 'Caio', advance: '3', dailyFare: '12,40', workDays: ['1', '2', '3'], hiredAt: 1704844800000, legacy: 'x' };
  const ana = { id: 1, employee: 'Ana', role: 'Caixa' };
  const stored = [ana, null, odd];

  it('gives back the stored records a page passed through or rewrote elsewhere, and the entries it could not see', () => {
    const read = readRecords<Record<string, unknown>>(stored, EMPLOYEE_SHAPE);
    const [anaView, caioView] = read.readable;
    // An unrelated edit: the other record as the page saw it, and the marked one.
    const next = [{ ...anaView, experienceCritical: true }, caioView];
    expect(putBackRecords(next, read)).toEqual([{ ...ana, experienceCritical: true }, odd, null]);
    // The odd record rewritten by a page that changed only its critical flag.
    const rewritten = putBackRecords([anaView, { ...caioView, experienceCritical: true }], read);
    expect(rewritten[1]).toEqual({ ...odd, experienceCritical: true });
  });

  it('stores the fields the user changed, and removes what the page removed', () => {
    const read = readRecords<Record<string, unknown>>(stored, EMPLOYEE_SHAPE);
    const caioView = read.readable[1];
    const edited: Record<string, unknown> = { ...caioView, dailyFare: 9, hiredAt: '2024-01-10' };
    delete edited.legacy;
    const [, saved] = putBackRecords([ana, edited], read);
    expect(saved).toEqual({ id: 5, employee: 'Caio', advance: '3', dailyFare: 9, workDays: ['1', '2', '3'], hiredAt: '2024-01-10' });
  });

  it('leaves a list that reads as stored untouched', () => {
    const list = [ana];
    const next = [{ ...ana, role: 'Gerente' }];
    expect(putBackRecords(next, readRecords(list, EMPLOYEE_SHAPE))).toBe(next);
  });

  it('puts back names that are not texts at the end', () => {
    const { readable, unreadable } = readTexts(['Centro', null, 5, 'Norte']);
    expect(readable).toEqual(['Centro', 'Norte']);
    expect(withUnreadable([...readable, 'Sul'], unreadable)).toEqual(['Centro', 'Norte', 'Sul', null, 5]);
  });

  it('reads a numeric CNPJ as its digits and keeps the stored value unless the page changed that store', () => {
    const stored = { Centro: '12.345.678/0001-90', Norte: 12345678000190, Sul: null };
    const read = readCnpjs(stored);
    expect(read.readable).toEqual({ Centro: '12.345.678/0001-90', Norte: '12345678000190' });
    expect(cnpjsWithUnreadable({ ...read.readable, Centro: '11.111.111/0001-11' }, read)).toEqual({ ...stored, Centro: '11.111.111/0001-11' });
    expect(cnpjsWithUnreadable({ ...read.readable, Norte: '98.765.432/0001-10' }, read)).toEqual({ ...stored, Norte: '98.765.432/0001-10' });
    const { Norte: _removed, ...withoutNorte } = read.readable;
    expect(cnpjsWithUnreadable(withoutNorte, read)).toEqual({ Centro: '12.345.678/0001-90', Sul: null });
  });
});
