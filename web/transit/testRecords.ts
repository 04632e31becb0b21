// Records for the transit tests.
import type { Employee, RechargeEvent } from '../shared/domain/records';

/** A Monday-to-Friday employee: recharge day 5, credit 3 days later, 4,50 a day. */
export function employee(fields: Partial<Employee> = {}): Employee {
  return {
    id: 1,
    employee: 'Ana Souza',
    cpf: '111.222.333-44',
    role: 'Caixa',
    store: 'Centro',
    hiredAt: '2025-01-10',
    cardType: 'Rodalto',
    cardDailyFare: 4.5,
    rechargeDate: '2026-01-05',
    advance: 3,
    scheduleType: '6x1',
    workDays: [1, 2, 3, 4, 5],
    ...fields,
  };
}

export function event(fields: Partial<RechargeEvent> = {}): RechargeEvent {
  return {
    id: 100,
    employeeId: 1,
    period: '2026-03',
    scheduledDate: '2026-03-05',
    completedDate: '2026-03-05',
    chargedDays: 22,
    cardAmount: 99,
    totalAmount: 99,
    ...fields,
  };
}
