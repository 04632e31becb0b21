import { describe, expect, it } from 'vitest';
import type { Employee } from '../shared/domain/records';
import { applyGenderResults, applyRoleGenders, inferGenderFromRole, readGenderResults } from './genders';

describe('inferGenderFromRole', () => {
  it.each([
    ['Repositor', 'Masculino'],
    ['Repositor de mercadorias', 'Masculino'],
    ['Repositora', undefined],
    ['Sub-gerente', 'Masculino'],
    ['sub – gerente', 'Masculino'],
    ['Subgerente', 'Masculino'],
    ['Auxiliar de Serviços Gerais', 'Feminino'],
    ['Aux. servicos gerais', 'Feminino'],
    ['Operador(a) de Caixa', 'Feminino'],
    ['Frente de caixa', 'Feminino'],
    ['Atendente', 'Feminino'],
    ['Suporte', 'Feminino'],
    ['Gerente', undefined],
    ['', undefined],
  ])('%j gives %s', (role, gender) => {
    expect(inferGenderFromRole(role)).toBe(gender);
  });
});

const e = (id: number, role: string, gender?: 'Masculino' | 'Feminino'): Employee => ({ id, employee: `P${id}`, role, store: 'X', hiredAt: '', ...(gender ? { gender } : {}) });

describe('applyRoleGenders', () => {
  it('lets the title win over a chosen sex', () => {
    const { list, changed } = applyRoleGenders([e(1, 'Operador de caixa', 'Masculino'), e(2, 'Gerente', 'Masculino')]);
    expect(changed).toBe(true);
    expect(list.map((x) => x.gender)).toEqual(['Feminino', 'Masculino']);
  });

  it('changes nothing when every title agrees', () => {
    const list = [e(1, 'Caixa', 'Feminino'), e(2, 'Gerente')];
    expect(applyRoleGenders(list)).toEqual({ list, changed: false });
  });
});

describe('gender answer', () => {
  it('accepts only the two values and only for ids that were sent', () => {
    const body = {
      results: [
        { id: 1, gender: 'Feminino' },
        { id: '2', gender: 'Masculino' },
        { id: 3, gender: 'Outro' },
        { id: 99, gender: 'Feminino' },
        { id: 4, gender: '<script>' },
      ],
    };
    expect([...readGenderResults(body, [1, 2, 3, 4])]).toEqual([[1, 'Feminino'], [2, 'Masculino']]);
  });

  it.each([[null], [{}], [{ results: 'x' }], [[1, 2]]])('reads %j as no answer', (body) => {
    expect(readGenderResults(body, [1]).size).toBe(0);
  });

  it('a later answer for the same id replaces an earlier one', () => {
    expect(readGenderResults({ results: [{ id: 1, gender: 'Feminino' }, { id: 1, gender: 'Masculino' }] }, [1]).get(1)).toBe('Masculino');
  });

  it('fills only employees still without sex and counts them', () => {
    const current = [e(1, 'Gerente'), e(2, 'Gerente', 'Feminino'), e(3, 'Gerente')];
    const { list, count } = applyGenderResults(current, new Map([[1, 'Masculino'], [2, 'Masculino']]));
    expect(count).toBe(1);
    expect(list.map((x) => x.gender)).toEqual(['Masculino', 'Feminino', undefined]);
  });
});
