// Records for the occurrence tests (never imported by the app).
import type { Employee, Occurrence } from '../../shared/domain/records';

export function employee(id: number, fields: Partial<Employee> = {}): Employee {
  return { id, employee: `Funcionário ${id}`, role: 'Operador de caixa', store: 'Loja Centro', hiredAt: '2024-01-10', ...fields };
}

let nextId = 1;
export function occurrence(employeeId: number, type: Occurrence['type'], date: string, fields: Partial<Occurrence> = {}): Occurrence {
  return { id: nextId++, employeeId, type, date, note: '', ...fields };
}
