import { describe, expect, it } from 'vitest';
import { jsonEqual } from '../../shared/domain/jsonEqual';
import { mergeDocuments, notAppliedMessage } from './stateMerge';

const ana = { id: 1, employee: 'Ana Souza', store: 'Centro', role: 'Caixa' };
const bruno = { id: 2, employee: 'Bruno Lima', store: 'Norte', role: 'Repositor' };
const doc = (fields: Record<string, unknown> = {}, settings: Record<string, unknown> = {}) => ({
  revision: 1,
  employees: [ana, bruno],
  events: [],
  occurrences: [],
  stores: ['Centro', 'Norte'],
  positions: ['Caixa'],
  unregisteredReasons: [],
  ...fields,
  settings: { advanceDays: 3, financialEntries: [], taxEntries: [], taxCompanies: ['Centro', 'Norte'], companyCnpjs: {}, ...settings },
});

describe('mergeDocuments', () => {
  it.each<[string, Record<string, unknown>, Record<string, unknown>, Record<string, unknown>, string[]]>([
    [
      'edits of two different employees both stay',
      { employees: [{ ...ana, role: 'Gerente' }, bruno] },
      { employees: [ana, { ...bruno, store: 'Centro' }] },
      { employees: [{ ...ana, role: 'Gerente' }, { ...bruno, store: 'Centro' }] },
      [],
    ],
    [
      'the same employee changed on both sides keeps the server\'s and names the user\'s change',
      { employees: [{ ...ana, role: 'Gerente' }, bruno] },
      { employees: [{ ...ana, role: 'Fiscal' }, bruno] },
      { employees: [{ ...ana, role: 'Fiscal' }, bruno] },
      ['cadastro de Ana Souza'],
    ],
    [
      'the same change made on both sides is no conflict',
      { employees: [{ ...ana, role: 'Gerente' }, bruno] },
      { employees: [{ ...ana, role: 'Gerente' }, bruno] },
      { employees: [{ ...ana, role: 'Gerente' }, bruno] },
      [],
    ],
    [
      'records added on both sides are all kept, the server\'s order first',
      { employees: [ana, bruno, { id: 3, employee: 'Carla' }] },
      { employees: [ana, bruno, { id: 4, employee: 'Dora' }] },
      { employees: [ana, bruno, { id: 4, employee: 'Dora' }, { id: 3, employee: 'Carla' }] },
      [],
    ],
    [
      'a deletion here and an untouched record there deletes it',
      { employees: [ana] },
      { employees: [ana, bruno], positions: ['Caixa', 'Gerente'] },
      { employees: [ana], positions: ['Caixa', 'Gerente'] },
      [],
    ],
    [
      'a deletion here of a record changed there keeps the server\'s',
      { employees: [ana] },
      { employees: [ana, { ...bruno, role: 'Gerente' }] },
      { employees: [ana, { ...bruno, role: 'Gerente' }] },
      ['exclusão de cadastro de Bruno Lima'],
    ],
    [
      'a change here of a record deleted there stays deleted and is named',
      { employees: [ana, { ...bruno, role: 'Gerente' }] },
      { employees: [ana] },
      { employees: [ana] },
      ['cadastro de Bruno Lima'],
    ],
    [
      'occurrences are named by type, person and day',
      { occurrences: [{ id: 9, employeeId: 1, type: 'Falta', date: '2026-03-05', note: 'x' }] },
      { occurrences: [{ id: 9, employeeId: 1, type: 'Falta', date: '2026-03-05', note: 'y' }] },
      { occurrences: [{ id: 9, employeeId: 1, type: 'Falta', date: '2026-03-05', note: 'y' }] },
      ['Falta de Ana Souza em 05/03/2026'],
    ],
    [
      'a recharge of the same employee and month recorded on both sides keeps the server\'s and names this one',
      { events: [{ id: 100, employeeId: 1, period: '2026-03', totalAmount: 76.5 }] },
      { events: [{ id: 200, employeeId: 1, period: '2026-03', totalAmount: 72 }] },
      { events: [{ id: 200, employeeId: 1, period: '2026-03', totalAmount: 72 }] },
      ['recarga de Ana Souza (03/2026)'],
    ],
    [
      'recharges of other months or other employees recorded on both sides all stay',
      { events: [{ id: 100, employeeId: 1, period: '2026-04' }, { id: 101, employeeId: 2, period: '2026-03' }] },
      { events: [{ id: 200, employeeId: 1, period: '2026-03' }] },
      { events: [{ id: 200, employeeId: 1, period: '2026-03' }, { id: 100, employeeId: 1, period: '2026-04' }, { id: 101, employeeId: 2, period: '2026-03' }] },
      [],
    ],
    [
      'name lists take additions and removals of both sides',
      { stores: ['Centro', 'Sul'] },
      { stores: ['Norte', 'Leste'] },
      { stores: ['Leste', 'Sul'] },
      [],
    ],
  ])('%s', (_case, mine, theirs, expected, notApplied) => {
    const base = doc({ occurrences: [{ id: 9, employeeId: 1, type: 'Falta', date: '2026-03-05', note: '' }] });
    const withBase = (fields: Record<string, unknown>) => doc({ occurrences: base.occurrences, ...fields });
    const result = mergeDocuments(base, withBase(mine), { ...withBase(theirs), revision: 5 });
    for (const [key, value] of Object.entries(expected)) expect(result.document[key]).toEqual(value);
    expect(result.document.revision).toBe(5);
    expect(result.notApplied).toEqual(notApplied);
  });

  it('merges settings by key and passes fields it does not know through', () => {
    const base = { ...doc({ futureTopLevel: { a: 1 } }, { futureSetting: 'x', companyCnpjs: { Centro: '1' } }) };
    const mine = doc({ futureTopLevel: { a: 1 } }, {
      futureSetting: 'x', advanceDays: 5, companyCnpjs: { Centro: '1', Norte: '2' },
      financialEntries: [{ id: 7, employeeId: 2, period: '2026-03', salary: 100 }],
    });
    const theirs = { ...doc({ futureTopLevel: { a: 2 } }, { futureSetting: 'y', companyCnpjs: { Centro: '9' } }), revision: 8 };
    const { document, notApplied } = mergeDocuments(base, mine, theirs);
    expect(document.futureTopLevel).toEqual({ a: 2 });
    expect(document.settings).toMatchObject({
      futureSetting: 'y', advanceDays: 5, companyCnpjs: { Centro: '9', Norte: '2' },
      financialEntries: [{ id: 7, employeeId: 2, period: '2026-03', salary: 100 }],
    });
    expect(notApplied).toEqual([]);
  });

  it('a second recharge for a month whose first one both sides already had is no conflict', () => {
    const first = { id: 50, employeeId: 1, period: '2026-03', totalAmount: 40 };
    const extra = { id: 100, employeeId: 1, period: '2026-03', totalAmount: 20 };
    const base = doc({ events: [first] });
    const result = mergeDocuments(base, doc({ events: [first, extra] }), { ...doc({ events: [first], positions: ['Caixa', 'Fiscal'] }), revision: 5 });
    expect(result.document.events).toEqual([first, extra]);
    expect(result.notApplied).toEqual([]);
  });

  it('never folds two records with one id into one', () => {
    const twins = [{ id: 1, employee: 'A' }, { id: 1, employee: 'B' }];
    expect(mergeDocuments(doc({ employees: twins }), doc({ employees: twins }), doc({ employees: twins })).document.employees).toEqual(twins);
  });
});

it('compares JSON values whatever the key order', () => {
  expect(jsonEqual({ a: 1, b: [1, { c: 2 }] }, { b: [1, { c: 2 }], a: 1 })).toBe(true);
  expect(jsonEqual({ a: 1 }, { a: 1, b: undefined })).toBe(true);
  expect(jsonEqual([1, 2], [2, 1])).toBe(false);
  expect(jsonEqual({ a: null }, { a: 0 })).toBe(false);
});

it('tells the user which of their changes were not applied', () => {
  expect(notAppliedMessage([])).toBe('');
  expect(notAppliedMessage(['cadastro de Ana Souza', 'Falta de Ana Souza em 05/03/2026'])).toBe(
    'Outro computador alterou os mesmos registros ao mesmo tempo. Foram mantidas as alterações dele, e estas suas não foram aplicadas: cadastro de Ana Souza; Falta de Ana Souza em 05/03/2026.',
  );
});
