import { describe, expect, it } from 'vitest';
import { entriesByEmployee, entryOf } from './payrollEntry';
import type { FinancialEntry } from './records';

const entry = (id: number, employeeId: number, period: string): FinancialEntry =>
  ({ id, employeeId, period, salary: id, advance: 0, vacation: 0, severance: 0 });

describe('the entry of an employee and month', () => {
  const entries = [entry(1, 7, '2026-03'), entry(2, 8, '2026-03'), entry(3, 7, '2026-04'), entry(4, 7, '2026-03')];
  it.each([
    [7, '2026-03', 4],
    [7, '2026-04', 3],
    [8, '2026-03', 2],
    [8, '2026-04', undefined],
  ])('employee %i in %s is entry %s, the last of the pair, by either lookup', (employeeId, period, id) => {
    expect(entryOf(entries, employeeId, period)?.id).toBe(id);
    expect(entriesByEmployee(entries.filter((e) => e.period === period)).get(employeeId)?.id).toBe(id);
  });
});
