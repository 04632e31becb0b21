import { describe, expect, it } from 'vitest';
import type { Employee } from '../shared/domain/records';
import { resolvePerson, selectablePeople } from './person';

const e = (id: number, employee: string, over: Partial<Employee> = {}): Employee =>
  ({ id, employee, role: 'Caixa', store: 'Loja', hiredAt: '2024-01-01', ...over }) as Employee;

describe('people of the documents', () => {
  it('offers the active employees in Portuguese order', () => {
    const people = selectablePeople([e(1, 'Óscar'), e(2, 'bruno'), e(3, 'Ana', { active: false }), e(4, 'Álvaro'), e(5, 'Zé')]);
    expect(people.map((p) => p.employee)).toEqual(['Álvaro', 'bruno', 'Óscar', 'Zé']);
  });

  it.each([
    ['registered', { source: 'registered', employeeId: '7', manualName: 'X', manualCpf: '1' }, { employee: 'Carla Dias', cpf: '111.222.333-44', gender: 'Feminino' }],
    ['registered, nobody chosen', { source: 'registered', employeeId: '', manualName: 'X', manualCpf: '1' }, null],
    ['registered, id not in the list', { source: 'registered', employeeId: '8', manualName: '', manualCpf: '' }, null],
    ['manual, trimmed', { source: 'manual', employeeId: '7', manualName: '  Davi  ', manualCpf: ' 1 ', manualGender: 'Masculino' }, { employee: 'Davi', cpf: '1', gender: 'Masculino' }],
    ['manual without a name', { source: 'manual', employeeId: '7', manualName: '   ', manualCpf: '1' }, null],
  ])('%s', (_case, choice, expected) => {
    const staff = [e(7, 'Carla Dias', { cpf: ' 111.222.333-44 ', gender: 'Feminino' })];
    expect(resolvePerson(choice as never, staff)).toEqual(expected);
  });
});
