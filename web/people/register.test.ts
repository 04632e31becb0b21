import { describe, expect, it } from 'vitest';
import type { Employee } from '../shared/domain/records';
import { filterRegister, registerStores, terminatedRows } from './register';

const e = (id: number, fields: Partial<Employee> = {}): Employee => ({ id, employee: `P${id}`, role: 'Caixa', store: 'Centro', hiredAt: '2024-01-01', ...fields });

describe('filterRegister', () => {
  const rows = [
    e(1, { employee: 'João Araújo' }),
    e(2, { employee: 'Rui', store: 'Norte' }),
    e(3, { employee: 'Ana', terminationDate: '2025-05-10' }),
    e(4, { employee: 'Bia', terminationDate: '2025-05-11' }),
  ];
  it.each([
    ['', 'Todas', [1, 2, 4]],
    ['norte', 'Todas', [2]],
    ['caixa centro', 'Todas', [1, 4]],
    ['centro caixa', 'Todas', []],
    ['araújo', 'Todas', [1]],
    ['araujo', 'Todas', []],
    ['', 'Norte', [2]],
  ])('search %j in %s on 10 May', (search, store, ids) => {
    expect(filterRegister(rows, search, store, '2025-05-10').map((x) => x.id)).toEqual(ids);
  });

  it('offers the stores sorted by code units', () => {
    expect(registerStores([e(1, { store: 'b' }), e(2, { store: 'B' }), e(3, { store: 'a' }), e(4, { store: 'b' })])).toEqual(['B', 'a', 'b']);
  });
});

describe('terminatedRows', () => {
  it('lists newest first, undated last, equal dates in register order', () => {
    const rows = [
      e(1, { active: false }),
      e(2, { terminationDate: '2025-01-10' }),
      e(3),
      e(4, { terminationDate: '2025-03-01' }),
      e(5, { terminationDate: '2025-01-10' }),
      e(6, { employmentStatus: 'Desligado' }),
    ];
    expect(terminatedRows(rows).map((x) => x.id)).toEqual([4, 2, 5, 1, 6]);
  });
});
