import { describe, expect, it } from 'vitest';
import { employee, entry } from './testRecords';
import { reconcileStoreChoice, reportFigures, reportStores } from './reports';

const reportGroups = (...args: Parameters<typeof reportFigures>) => reportFigures(...args).groups;

const staff = [
  employee(1, { store: 'Loja Sul', role: 'Caixa' }),
  employee(2, { store: 'Ótica' }),
  employee(3, { store: 'Loja Norte' }),
  employee(4, { store: 'Loja Sul' }),
];
const entries = [
  entry(1, '2025-03', { salary: 1000, vacation: 300 }),
  entry(4, '2025-03', { id: 1, salary: 50 }),
  entry(4, '2025-03', { id: 2, salary: 700 }),
  entry(2, '2025-02', { salary: 999 }),
];

describe('financial report', () => {
  it('lists stores in character-code order', () => {
    expect(reportStores(staff)).toEqual(['Loja Norte', 'Loja Sul', 'Ótica']);
  });

  it('groups the chosen stores, rows above 0 with the last entry, empty stores kept with a total of 0', () => {
    const groups = reportGroups(staff, entries, '2025-03', ['Loja Sul', 'Ótica'], ['salary', 'advance', 'vacation', 'severance']);
    expect(groups.map((g) => [g.store, g.rows.map((r) => [r.employee.id, r.value]), g.total])).toEqual([
      ['Loja Sul', [[1, 1300], [4, 700]], 2000], ['Ótica', [], 0],
    ]);
  });

  it.each([
    [['vacation'], [[1, 300]]],
    [[], []],
  ] as const)('with types %j only those amounts count', (types, rows) => {
    const [sul] = reportGroups(staff, entries, '2025-03', ['Loja Sul'], [...types]);
    expect(sul.rows.map((r) => [r.employee.id, r.value])).toEqual(rows);
  });

  it('cards take every amount of the chosen stores whatever the types', () => {
    expect(reportFigures(staff, entries, '2025-03', ['Loja Sul'], []).cardEntries.map((e) => e.id)).toEqual([1003, 2]);
  });

  it.each([
    ['keeps the chosen stores that still exist', ['Loja Sul', 'Ótica'], ['Loja Sul', 'Loja Norte'], ['Loja Sul']],
    ['falls back to all when none is left', ['Ótica'], ['Loja Sul', 'Loja Norte'], ['Loja Sul', 'Loja Norte']],
    ['an empty choice made by hand gives all again when the stores change', [], ['Loja Norte'], ['Loja Norte']],
  ])('store choice %s', (_name, chosen, stores, expected) => {
    expect(reconcileStoreChoice(chosen, stores)).toEqual(expected);
  });
});
