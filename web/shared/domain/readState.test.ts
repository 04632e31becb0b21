import { describe, expect, it } from 'vitest';
import {
  EMPLOYEE_SHAPE, EVENT_SHAPE, FINANCIAL_ENTRY_SHAPE, OCCURRENCE_SHAPE, TAX_GUIDE_SHAPE, cnpjsWithUnreadable, readCnpjs, readRecords, readTexts,
  unreadableNotice, withUnreadable,
} from './readState';

describe('records the pages can read', () => {
  it.each([
    ['employee', EMPLOYEE_SHAPE, { id: 1, employee: 'Ana', role: 'Caixa', workDays: [1, 2], secondCardType: null, extra: { any: 'thing' } }, true],
    ['employee without a name', EMPLOYEE_SHAPE, { id: 1 }, false],
    ['employee with a text id', EMPLOYEE_SHAPE, { id: '1', employee: 'Ana' }, false],
    ['employee with an object for a name', EMPLOYEE_SHAPE, { id: 1, employee: { nome: 'Ana' } }, false],
    ['employee with work days as text', EMPLOYEE_SHAPE, { id: 1, employee: 'Ana', workDays: 'seg' }, false],
    ['employee with a fare as text', EMPLOYEE_SHAPE, { id: 1, employee: 'Ana', cardDailyFare: '4,50' }, false],
    ['employee with "active" as text', EMPLOYEE_SHAPE, { id: 1, employee: 'Ana', active: 'sim' }, false],
    ['event without amounts (older format)', EVENT_SHAPE, { id: 1, employeeId: 2, period: '2026-01' }, true],
    ['event with a text employee id', EVENT_SHAPE, { id: 1, employeeId: 'dois' }, false],
    ['occurrence with a numeric date', OCCURRENCE_SHAPE, { id: 1, employeeId: 2, date: 20260105, type: 'Falta' }, false],
    ['payroll entry with a salary as text', FINANCIAL_ENTRY_SHAPE, { id: 1, employeeId: 2, period: '2026-01', salary: 'mil' }, false],
    ['tax guide with a numeric period', TAX_GUIDE_SHAPE, { id: 1, period: 202601 }, false],
    ['null', EMPLOYEE_SHAPE, null, false],
    ['a list', EVENT_SHAPE, [1, 2], false],
    ['a number', OCCURRENCE_SHAPE, 5, false],
  ])('%s: readable %s', (_case, shape, record, readable) => {
    expect(readRecords([record], shape).readable).toHaveLength(readable ? 1 : 0);
  });

  it('keeps the very list when everything is readable, and splits it in order otherwise', () => {
    const good = [{ id: 1, employee: 'Ana' }, { id: 2, employee: 'Bia' }];
    expect(readRecords(good, EMPLOYEE_SHAPE).readable).toBe(good);
    const mixed = [null, good[0], { id: 'x' }, good[1]];
    expect(readRecords(mixed, EMPLOYEE_SHAPE)).toEqual({ readable: good, unreadable: [null, { id: 'x' }] });
    expect(readTexts(['Centro', null, 5, 'Norte'])).toEqual({ readable: ['Centro', 'Norte'], unreadable: [null, 5] });
    expect(readRecords('not a list', EMPLOYEE_SHAPE)).toEqual({ readable: [], unreadable: [] });
  });

  it('puts what the pages could not see back into the list they hand back', () => {
    const unreadable = [null, { id: 'x' }];
    const next = [{ id: 1, employee: 'Ana', experienceCritical: true }];
    expect(withUnreadable(next, unreadable)).toEqual([...next, null, { id: 'x' }]);
    expect(withUnreadable(next, [])).toBe(next);
  });

  it('reads CNPJs that are texts and keeps the others for stores the page did not set', () => {
    const { readable, unreadable } = readCnpjs({ Centro: '12.345.678/0001-90', Norte: 123, Sul: null });
    expect(readable).toEqual({ Centro: '12.345.678/0001-90' });
    expect(cnpjsWithUnreadable({ ...readable, Norte: '98.765.432/0001-10' }, unreadable)).toEqual({
      Centro: '12.345.678/0001-90', Norte: '98.765.432/0001-10', Sul: null,
    });
  });

  it('names how many records could not be read', () => {
    expect(unreadableNotice(1)).toBe('Um registro dos dados compartilhados não pôde ser lido e não aparece nas páginas. Ele foi mantido sem alteração.');
    expect(unreadableNotice(3)).toMatch(/^3 registros dos dados compartilhados não puderam ser lidos/);
  });
});
