import { describe, expect, it } from 'vitest';
import type { Employee, FinancialEntry } from '../shared/domain/records';
import { isSettlementPending, recordSettlement } from './settlement';

const bia: Employee = { id: 5, employee: 'Bia', role: 'Caixa', store: 'Centro', hiredAt: '2024-01-01', terminationDate: '2025-05-05' };
const other: FinancialEntry = { id: 1, employeeId: 9, period: '2025-05', salary: 1, advance: 0, vacation: 0, severance: 0 };

describe('recordSettlement', () => {
  it('creates the termination month entry with zero amounts when there is none', () => {
    const now = new Date(2025, 4, 20, 9);
    const { employees, entries } = recordSettlement([bia], [other], 5, '2025-05-20', now);
    expect(employees[0].terminationSettlementPaidAt).toBe('2025-05-20');
    expect(entries).toEqual([
      other,
      { id: now.getTime() + 5, employeeId: 5, period: '2025-05', salary: 0, advance: 0, vacation: 0, severance: 0, severancePaidAt: '2025-05-20' },
    ]);
  });

  it('rewrites the existing entry at the end, keeping its id and amounts', () => {
    const mine: FinancialEntry = { id: 77, employeeId: 5, period: '2025-05', salary: 1500, advance: 0, vacation: 0, severance: 900, severancePaidAt: '2025-05-30' };
    const { entries } = recordSettlement([bia], [mine, other], 5, '2025-05-20', new Date());
    expect(entries).toEqual([other, { ...mine, severancePaidAt: '2025-05-20' }]);
  });

  it('uses the payment month for an employee without termination date', () => {
    const { entries } = recordSettlement([{ ...bia, terminationDate: '' }], [], 5, '2025-06-02', new Date());
    expect(entries[0].period).toBe('2025-06');
  });
});

describe('isSettlementPending', () => {
  const paid = (period: string, severancePaidAt: string): FinancialEntry => ({ ...other, employeeId: 5, period, severancePaidAt });
  it.each([
    ['unpaid', [], true],
    ['paid in the termination month', [paid('2025-05', '2025-05-10')], false],
    ['paid with a date after today', [paid('2025-05', '2025-05-30')], true],
    ['paid only for an earlier, reverted termination', [paid('2025-02', '2025-02-10')], true],
  ])('%s', (_label, entries, pending) => {
    expect(isSettlementPending(bia, entries as FinancialEntry[], '2025-05-20')).toBe(pending);
  });

  it('is settled by the payment mark on the employee', () => {
    expect(isSettlementPending({ ...bia, terminationSettlementPaidAt: '2025-05-06' }, [], '2025-05-20')).toBe(false);
  });
});
