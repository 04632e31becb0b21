import { describe, expect, it } from 'vitest';
import { employee, occurrence } from './testRecords';
import { bonusCycle, evaluateBonus, filterEvaluations, groupByStore, statusSummary } from './bonus';

// Payment month March 2025: cycle 14/02/2025 to 14/03/2025.
const M = '2025-03';
const one = (fields: Parameters<typeof employee>[1], occurrences: Parameters<typeof evaluateBonus>[1] = []) =>
  evaluateBonus([employee(1, fields)], occurrences, M);

describe('bonus cycle', () => {
  it.each([
    ['2025-03', { start: '2025-02-14', end: '2025-03-14', payment: '2025-03-15' }],
    ['2025-01', { start: '2024-12-14', end: '2025-01-14', payment: '2025-01-15' }],
  ])('%s', (month, cycle) => expect(bonusCycle(month)).toEqual(cycle));
});

describe('bonus evaluation', () => {
  it.each([
    ['hired on the 14th of the month before', { hiredAt: '2025-02-14' }, 'Elegível', 'Trabalhou o ciclo completo, sem faltas ou atestados'],
    ['hired on the 15th of the month before', { hiredAt: '2025-02-15' }, 'Não elegível', 'Admitido em 15/02/2025, após o início do ciclo'],
    ['terminated on the 14th', { terminationDate: '2025-03-14' }, 'Elegível', 'Trabalhou o ciclo completo, sem faltas ou atestados'],
    ['terminated on the 13th', { terminationDate: '2025-03-13' }, 'Não elegível', 'Desligado em 13/03/2025, antes do fim do ciclo'],
    ['without a hire date', { hiredAt: '' }, 'Não elegível', 'Data de admissão não informada'],
    ['hired late and leaving early', { hiredAt: '2025-03-01', terminationDate: '2025-03-10' }, 'Não elegível',
      'Admitido em 01/03/2025, após o início do ciclo; Desligado em 10/03/2025, antes do fim do ciclo'],
  ])('%s', (_name, fields, status, reason) => {
    const [ev] = one(fields);
    expect(ev).toMatchObject({ status, reason, amount: status === 'Elegível' ? 80 : 0 });
  });

  it.each([
    ['hired on the 15th of the payment month', { hiredAt: '2025-03-15' }],
    ['terminated on the 13th of the month before', { terminationDate: '2025-02-13' }],
    ['"Desligado" without a date', { employmentStatus: 'Desligado' as const }],
    ['inactive without a date', { active: false }],
  ])('leaves out an employee %s', (_name, fields) => expect(one(fields)).toEqual([]));

  it.each([
    ['a "Falta" on the 14th of the month before', [occurrence(1, 'Falta', '2025-02-14')], 'Falta em 14/02/2025'],
    ['a "Falta" on the 14th of the payment month', [occurrence(1, 'Falta', '2025-03-14')], 'Falta em 14/03/2025'],
    ['a "Falta" on the 13th of the month before', [occurrence(1, 'Falta', '2025-02-13')], null],
    ['a "Falta" on the 15th of the payment month', [occurrence(1, 'Falta', '2025-03-15')], null],
    ['a three-day sick note from the 12th', [occurrence(1, 'Atestado', '2025-02-12', { days: 3 })], 'Atestado em 12/02/2025'],
    ['a one-day sick note on the 13th', [occurrence(1, 'Atestado', '2025-02-13', { days: 1 })], null],
    ['vacation from the 1st to the 20th of the month before', [occurrence(1, 'Férias', '2025-02-01', { endDate: '2025-02-20' })], 'Férias de 01/02/2025 até 20/02/2025'],
    ['vacation without an end date before the cycle', [occurrence(1, 'Férias', '2025-02-10')], null],
    ['vacation without an end date inside the cycle', [occurrence(1, 'Férias', '2025-03-01')], 'Férias de 01/03/2025 até data não informada'],
    ['only late arrivals and advances', [occurrence(1, 'Atraso', '2025-03-01'), occurrence(1, 'Vale', '2025-03-02')], null],
    ['another employee\'s absence', [occurrence(2, 'Falta', '2025-03-01')], null],
  ])('%s', (_name, occurrences, reason) => {
    const [ev] = one({}, occurrences);
    if (reason === null) expect(ev).toMatchObject({ status: 'Elegível', issues: [] });
    else expect(ev).toMatchObject({ status: 'Não elegível', reason, issues: occurrences });
  });

  it('writes the issues in order: hiring, termination, then occurrences as listed', () => {
    const [ev] = one({ hiredAt: '2025-02-20', terminationDate: '2025-03-12' }, [
      occurrence(1, 'Atestado', '2025-03-01'), occurrence(1, 'Falta', '2025-02-25'),
    ]);
    expect(ev.reason).toBe('Admitido em 20/02/2025, após o início do ciclo; Desligado em 12/03/2025, antes do fim do ciclo; Atestado em 01/03/2025; Falta em 25/02/2025');
  });
});

describe('shown evaluations', () => {
  const staff = [
    employee(1, { employee: 'João', store: 'Loja B', role: 'Açougueiro' }),
    employee(2, { employee: 'Ana', store: 'Loja A' }),
    employee(3, { employee: 'Íris', store: 'Loja B' }),
    employee(4, { employee: 'Zeca', store: 'Ótica' }),
  ];
  const evaluations = evaluateBonus(staff, [occurrence(2, 'Falta', '2025-03-01')], M);

  it('filters by status and by a search over name, store and role, accents ignored', () => {
    expect(filterEvaluations(evaluations, ['Elegível'], '').map((e) => e.employee.id)).toEqual([1, 3, 4]);
    expect(filterEvaluations(evaluations, ['Elegível', 'Não elegível'], 'acougue').map((e) => e.employee.id)).toEqual([1]);
    expect(filterEvaluations(evaluations, [], '')).toEqual([]);
    expect(statusSummary(['Elegível', 'Não elegível'])).toBe('Todos');
    expect(statusSummary(['Não elegível'])).toBe('Não elegível');
    expect(statusSummary([])).toBe('Nenhum');
  });

  it('groups by store in character-code order: an accented first letter comes last', () => {
    const groups = groupByStore(evaluations);
    expect(groups.map((g) => [g.store, g.items.map((e) => e.employee.id), g.total])).toEqual([
      ['Loja A', [2], 0], ['Loja B', [1, 3], 160], ['Ótica', [4], 80],
    ]);
  });
});
