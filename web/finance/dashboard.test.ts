import { describe, expect, it } from 'vitest';
import { employee, entry } from './testRecords';
import { dashboardFigures, drillDown, monthTotals } from './dashboard';

const today = '2026-03-10';
const staff = [
  employee(1, { employee: 'Ana', store: 'Loja Sul', role: 'Caixa' }),
  employee(2, { employee: 'Bruno', store: 'Loja Norte', role: 'Repositor' }),
  employee(3, { employee: 'Carla', store: 'Loja Ágape', role: '' }),
  employee(4, { employee: 'Davi', store: 'Loja Sul', role: 'Caixa', terminationDate: '2026-01-20' }),
];
const entries = [
  // Salary paid, advance due tomorrow.
  entry(1, '2026-03', { salary: 2000, salaryPaidAt: '2026-03-05', advance: 500, advancePaidAt: '2026-03-11' }),
  entry(2, '2026-03', { salary: 1800, salaryPaidAt: today }),
  entry(3, '2026-03'),
  entry(4, '2026-03', { severance: 3000, severancePaidAt: '2026-02-01', vacation: 700 }),
  // Another month and an employee outside the list count for nothing.
  entry(1, '2026-02', { salary: 9999 }),
  entry(99, '2026-03', { salary: 9999 }),
];
const figures = dashboardFigures(staff, entries, '2026-03', today);
const month = figures.monthEntries;

describe('dashboard totals', () => {
  it('splits the month into paid and pending by payment date', () => {
    expect(month.map((e) => e.employeeId)).toEqual([1, 2, 3, 4]);
    expect(figures.totals).toEqual({
      salary: 3800, advance: 500, vacation: 700, severance: 3000, paid: 6800, pending: 1200, total: 8000,
    });
  });

  it('moves an amount dated tomorrow from pending to paid on that day', () => {
    const one = [entry(1, '2026-03', { salary: 2000, salaryPaidAt: '2026-03-11' })];
    expect(monthTotals(one, '2026-03-10')).toMatchObject({ salary: 2000, pending: 2000, paid: 0 });
    expect(monthTotals(one, '2026-03-11')).toMatchObject({ salary: 2000, pending: 0, paid: 2000 });
  });
});

describe('drill-down', () => {
  const ids = (category: Parameters<typeof drillDown>[0]) => drillDown(category, staff, month, today).map((r) => [r.employee.id, r.amount]);

  it.each([
    ['pending', [[4, 700], [1, 500]]],
    ['paid', [[4, 3000], [1, 2000], [2, 1800]]],
    ['total', [[4, 3700], [1, 2500], [2, 1800]]],
    ['salary', [[1, 2000], [2, 1800]]],
    ['vacation', [[4, 700]]],
  ] as const)('%s lists the employees behind it, largest first', (category, rows) => {
    expect(ids(category)).toEqual(rows);
  });

  it('lists only the unpaid items under "Pendente" and never an all-zero entry', () => {
    const [, ana] = drillDown('pending', staff, month, today);
    expect(ana.items).toEqual([{ key: 'advance', label: 'Adiantamento', value: 500, date: '2026-03-11' }]);
    expect(drillDown('total', staff, month, today).some((r) => r.employee.id === 3)).toBe(false);
  });

  it('keeps the entries order for equal amounts', () => {
    const equal = [entry(2, '2026-03', { salary: 100 }), entry(1, '2026-03', { salary: 100 })];
    expect(drillDown('salary', staff, equal, today).map((r) => r.employee.id)).toEqual([2, 1]);
  });
});

describe('per store and per job title', () => {
  it('gives every store of the list a row, R$ 0 without entries, in Portuguese order', () => {
    expect(figures.stores).toEqual([
      { store: 'Loja Ágape', salary: 0, advance: 0 },
      { store: 'Loja Norte', salary: 1800, advance: 0 },
      { store: 'Loja Sul', salary: 2000, advance: 500 },
    ]);
  });

  it('counts employees with or without an entry and names the empty title', () => {
    expect(figures.roles).toEqual([
      { role: 'Caixa', count: 2, salary: 2000, advance: 500, total: 6200 },
      { role: 'Repositor', count: 1, salary: 1800, advance: 0, total: 1800 },
      { role: 'Sem função', count: 1, salary: 0, advance: 0, total: 0 },
    ]);
  });
});
