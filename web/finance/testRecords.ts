// Records for the finance tests (never imported by the app).
import type { Employee, FinancialEntry, Occurrence, TaxGuide } from '../shared/domain/records';

export function employee(id: number, fields: Partial<Employee> = {}): Employee {
  return { id, employee: `Funcionário ${id}`, role: 'Repositor', store: 'Loja Centro', hiredAt: '2024-01-10', ...fields };
}

export function entry(employeeId: number, period: string, fields: Partial<FinancialEntry> = {}): FinancialEntry {
  return { id: employeeId * 1000 + Number(period.slice(5)), employeeId, period, salary: 0, advance: 0, vacation: 0, severance: 0, ...fields };
}

let nextId = 1;
export function occurrence(employeeId: number, type: Occurrence['type'], date: string, fields: Partial<Occurrence> = {}): Occurrence {
  return { id: nextId++, employeeId, type, date, ...fields };
}

export function guide(id: number, fields: Partial<TaxGuide> = {}): TaxGuide {
  return { id, period: '2025-03', description: `Guia ${id}`, category: 'Loja Centro', dueDate: '2025-03-10', amount: 100, paid: false, ...fields };
}
