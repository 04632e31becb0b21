import { describe, expect, it } from 'vitest';
import { employedInMonth, inStore, occurrencesOfMonth, pickableForMonth, storeOptions, summarize } from './monthView';
import { employee, occurrence } from './testRecords';

describe('employed during the month', () => {
  it.each([
    ['admitted before the month, still employed', {}, true],
    ['admitted on the last day of the month', { hiredAt: '2026-03-31' }, true],
    ['admitted the month after', { hiredAt: '2026-04-01' }, false],
    ['terminated on the last day of the month', { terminationDate: '2026-03-31', active: false }, true],
    ['terminated on the first day of the month', { terminationDate: '2026-03-01', active: false }, true],
    ['terminated the month before', { terminationDate: '2026-02-28', active: false }, false],
    ['termination still ahead', { terminationDate: '2026-05-10', active: true }, true],
    ['flagged as terminated without a date', { active: false }, false],
    ['without an admission date', { hiredAt: '' }, true],
  ])('%s', (_case, fields, expected) => {
    expect(employedInMonth([employee(1, fields)], '2026-03')).toHaveLength(expected ? 1 : 0);
  });
});

describe('whom the recording form offers', () => {
  it('offers only employees of the store employed during the month, so a recorded occurrence shows in its list', () => {
    const staff = [
      employee(1),
      employee(2, { hiredAt: '2026-04-01' }),
      employee(3, { hiredAt: '2026-03-31' }),
      employee(4, { store: 'Loja Norte' }),
      employee(5, { terminationDate: '2026-02-27' }),
    ];
    expect(pickableForMonth(staff, 'Todas', '2026-03').map((e) => e.id)).toEqual([1, 3, 4]);
    expect(pickableForMonth(staff, 'Loja Centro', '2026-03').map((e) => e.id)).toEqual([1, 3]);
    expect(pickableForMonth(staff, 'Todas', '2026-04').map((e) => e.id)).toEqual([1, 2, 3, 4]);
    expect(employedInMonth(staff, '2026-03').map((e) => e.id)).toEqual([1, 3, 4]);
  });
});

describe('the month in view', () => {
  const staff = [employee(1, { store: 'Loja Sul' }), employee(2, { store: 'Loja Centro' }), employee(3, { store: 'Loja Sul' }), employee(4, { store: '' })];

  it('offers "Todas" and the distinct stores in code-unit order', () => {
    expect(storeOptions([...staff, employee(5, { store: 'loja Norte' }), employee(6, { store: 'Água Branca' })])).toEqual([
      'Todas', 'Loja Centro', 'Loja Sul', 'loja Norte', 'Água Branca',
    ]);
    expect(inStore(staff, 'Loja Sul').map((e) => e.id)).toEqual([1, 3]);
    expect(inStore(staff, 'Todas')).toBe(staff);
  });

  it('keeps the month of the employees given, latest first, equal dates in recorded order', () => {
    const items = [
      occurrence(1, 'Falta', '2026-03-05'),
      occurrence(2, 'Vale', '2026-03-20', { amount: 50 }),
      occurrence(3, 'Atraso', '2026-03-05', { hours: 1, minutes: 0 }),
      occurrence(1, 'Falta', '2026-04-01'),
      occurrence(9, 'Falta', '2026-03-10'),
      occurrence(1, 'Aviso', '2026-02-27', { endDate: '2026-03-28' }),
    ];
    const month = occurrencesOfMonth(items, inStore(staff, 'Todas'), '2026-03');
    expect(month.map((o) => [o.employeeId, o.date])).toEqual([
      [2, '2026-03-20'],
      [1, '2026-03-05'],
      [3, '2026-03-05'],
    ]);
    expect(occurrencesOfMonth(items, inStore(staff, 'Loja Sul'), '2026-03').map((o) => o.employeeId)).toEqual([1, 3]);
  });
});

describe('summarize', () => {
  it('counts each type, sums sick-note days and late minutes, and keeps employees without occurrences', () => {
    const staff = [employee(1), employee(2)];
    const month = [
      occurrence(1, 'Atraso', '2026-03-02', { hours: 1, minutes: 30 }),
      occurrence(1, 'Atraso', '2026-03-09', { hours: 0, minutes: 45 }),
      occurrence(1, 'Atraso', '2026-03-10'),
      occurrence(1, 'Atestado', '2026-03-11'),
      occurrence(1, 'Atestado', '2026-03-12', { days: 3 }),
      occurrence(1, 'Atestado', '2026-03-13', { days: 0 }),
      occurrence(1, 'Falta', '2026-03-14'),
      occurrence(1, 'Aviso', '2026-03-15', { endDate: '2026-04-14' }),
      occurrence(1, 'Férias', '2026-03-16', { endDate: '2026-03-30' }),
      occurrence(1, 'Feriado trabalhado', '2026-03-17'),
      occurrence(1, 'Vale', '2026-03-18', { amount: 80 }),
      occurrence(1, 'Vale', '2026-03-19', { amount: 20 }),
    ];
    const [first, second] = summarize(staff, month);
    expect(first).toMatchObject({
      faults: 1, certificates: 3, certificateDays: 5, delays: 3, minutes: 135, warnings: 1, vacations: 1, holidays: 1, vouchers: 2,
    });
    expect(second).toEqual({
      employee: staff[1], faults: 0, certificates: 0, delays: 0, warnings: 0, vacations: 0, holidays: 0, vouchers: 0, certificateDays: 0, minutes: 0,
    });
  });

  it('counts each employee\'s own occurrences however they are interleaved, and none of someone outside the list', () => {
    const staff = [employee(2), employee(1)];
    const month = [
      occurrence(1, 'Falta', '2026-03-02'),
      occurrence(2, 'Falta', '2026-03-03'),
      occurrence(9, 'Falta', '2026-03-03'),
      occurrence(1, 'Falta', '2026-03-04'),
      occurrence(2, 'Vale', '2026-03-05', { amount: 10 }),
    ];
    expect(summarize(staff, month).map((s) => [s.employee.id, s.faults, s.vouchers])).toEqual([[2, 1, 1], [1, 2, 0]]);
  });
});
