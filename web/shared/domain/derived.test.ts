import { describe, expect, it } from 'vitest';
import { financeEmployeesOf, referenceDateOf, userBadge } from './derived';
import type { Employee } from './records';

describe('transit reference day', () => {
  it.each([
    ['2024-02', 31, '2024-02-29'],
    ['2023-02', 31, '2023-02-28'],
    ['2026-04', 31, '2026-04-30'],
    ['2026-03', 5, '2026-03-05'],
  ])('%s day %i gives %s', (period, day, out) => expect(referenceDateOf(period, day)).toBe(out));
});

describe('sidebar user badge', () => {
  it.each([
    ['Maria da Silva Souza Lima', 'Maria Lima', 'ML'],
    ['joana', 'joana', 'J'],
    ['', 'Usuário', 'U'],
    [undefined, 'Usuário', 'U'],
    ['   ', '', 'U'],
  ])('%j shows %j with %j', (fullName, name, initials) => expect(userBadge(fullName)).toEqual({ name, initials }));
});

describe('finance employees', () => {
  const e = (over: Partial<Employee>) => ({ id: 1, employee: 'A', role: 'Caixa', store: 'Centro', hiredAt: '2024-01-01', ...over }) as Employee;
  it('lists a terminated employee up to the second month after the termination month', () => {
    const gone = e({ terminationDate: '2026-03-15', active: false, employmentStatus: 'Desligado' });
    const months = ['2026-02', '2026-03', '2026-04', '2026-05', '2026-06'];
    expect(months.map((m) => financeEmployeesOf([gone], m).length)).toEqual([1, 1, 1, 1, 0]);
  });
  it('drops an older record terminated without a date', () => {
    expect(financeEmployeesOf([e({ active: false })], '2026-03')).toEqual([]);
  });
});
