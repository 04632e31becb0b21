import { describe, expect, it } from 'vitest';
import type { Employee, FinancialEntry, Occurrence } from '../shared/domain/records';
import {
  activeEmployees, criticalEmployees, experiencesEnding, frequencyRanking, nextBirthday, noticeBoard, pendingSettlements, servingNotice, staffPerStore, upcomingBirthdays,
} from './overview';

const e = (id: number, fields: Partial<Employee> = {}): Employee => ({ id, employee: `P${id}`, role: 'Caixa', store: 'Centro', hiredAt: '2020-01-01', ...fields });
let nextId = 1;
const occ = (employeeId: number, type: Occurrence['type'], date: string, fields: Partial<Occurrence> = {}): Occurrence => ({ id: nextId++, employeeId, type, date, ...fields });

describe('experiences ending this month', () => {
  const hired = e(1, { hiredAt: '2025-03-10' });
  it.each([
    ['2025-04-08', 'Fim dos primeiros 30 dias', '2025-04-08'],
    ['2025-04-01', 'Fim dos primeiros 30 dias', '2025-04-08'],
    ['2025-06-07', 'Fim da prorrogação de 60 dias', '2025-06-07'],
  ])('on %s: %s (%s)', (today, stage, deadline) => {
    expect(experiencesEnding([hired], today)).toEqual([{ employee: hired, stage, deadline }]);
  });

  it.each([['2025-04-09'], ['2025-05-15']])('none on %s', (today) => {
    expect(experiencesEnding([hired], today)).toEqual([]);
  });

  it('never for an employee without formal employment', () => {
    expect(experiencesEnding([{ ...hired, formalEmployment: false }], '2025-04-08')).toEqual([]);
  });
});

describe('notice board', () => {
  it('lists every critical employee first, then the experiences of the others, each once', () => {
    const today = '2025-04-08';
    const hired = '2025-03-10'; // first 30 days end today
    const staff = [e(1, { hiredAt: hired }), e(2, { hiredAt: hired, experienceCritical: true }), e(3), e(4, { experienceCritical: true })];
    const board = noticeBoard(criticalEmployees(staff), experiencesEnding(staff, today));
    expect(board.map((c) => ('critical' in c ? `crítico ${c.critical.id}` : `experiência ${c.experience.employee.id}`))).toEqual([
      'crítico 2', 'crítico 4', 'experiência 1',
    ]);
  });
});

describe('servingNotice', () => {
  it('counts notices starting or ending today, each employee once, record dates first', () => {
    const rows = [
      e(1, { noticeStart: '2025-05-10', noticeEnd: '2025-06-09' }),
      e(2, { noticeStart: '2025-04-10', noticeEnd: '2025-05-10', terminationDate: '2025-04-10' }),
      e(3),
      e(4),
    ];
    const list = servingNotice(rows, [
      occ(1, 'Aviso', '2025-05-01', { endDate: '2025-05-31' }),
      occ(4, 'Aviso', '2025-05-01', { endDate: '2025-05-20' }),
      occ(3, 'Aviso', '2025-05-05', { endDate: '2025-05-12' }),
      occ(3, 'Aviso', '2025-05-06', { endDate: '2025-05-30' }),
      occ(9, 'Aviso', '2025-05-01', { endDate: '2025-05-31' }),
    ], '2025-05-10');
    expect(list.map((x) => [x.id, x.noticeStart, x.noticeEnd])).toEqual([
      [1, '2025-05-10', '2025-06-09'],
      [2, '2025-04-10', '2025-05-10'],
      [4, '2025-05-01', '2025-05-20'],
      [3, '2025-05-05', '2025-05-12'],
    ]);
  });
});

describe('pendingSettlements', () => {
  const paid = (employeeId: number, period: string, severancePaidAt: string): FinancialEntry => ({
    id: employeeId, employeeId, period, salary: 0, advance: 0, vacation: 0, severance: 0, severancePaidAt,
  });
  it('lists unpaid terminations of this month only, future days included', () => {
    const rows = [
      e(1, { terminationDate: '2025-05-25' }),
      e(2, { terminationDate: '2025-04-28' }),
      e(3, { terminationDate: '2025-05-02', terminationSettlementPaidAt: '2025-05-05' }),
      e(4, { terminationDate: '2025-05-03' }),
      e(5, { terminationDate: '2025-05-03' }),
    ];
    const entries = [paid(4, '2025-05', '2025-05-09'), paid(5, '2025-05', '2025-05-11')];
    expect(pendingSettlements(rows, entries, '2025-05-10').map((x) => x.id)).toEqual([1, 5]);
  });
});

describe('frequencyRanking', () => {
  it('ranks by count, ties by name, five at most, terminated left out, a sick note once', () => {
    const rows = ['Carla', 'Bruno', 'Ana', 'Davi', 'Eva', 'Fábio', 'Gil'].map((name, i) => e(i + 1, { employee: name }));
    rows[6] = { ...rows[6], terminationDate: '2025-05-01' };
    const occurrences = [
      ...[1, 2, 3, 4, 5, 6, 7].flatMap((id) => [occ(id, 'Falta', '2025-05-02'), occ(id, 'Falta', '2025-05-03')]),
      occ(6, 'Falta', '2025-04-30'),
      occ(7, 'Falta', '2025-05-04'),
      occ(4, 'Falta', '2025-05-05'),
      occ(1, 'Atestado', '2025-05-02', { days: 10 }),
    ];
    expect(frequencyRanking(rows, occurrences, 'Falta', '2025-05-10').map((l) => [l.employee.employee, l.count])).toEqual([
      ['Davi', 3], ['Ana', 2], ['Bruno', 2], ['Carla', 2], ['Eva', 2],
    ]);
    expect(frequencyRanking(rows, occurrences, 'Atestado', '2025-05-10').map((l) => l.count)).toEqual([1]);
  });
});

describe('birthdays', () => {
  it('lists today first and the 29th day ahead, but not the 30th', () => {
    const rows = [e(1, { birthDate: '1990-06-08' }), e(2, { birthDate: '1990-06-09' }), e(3, { birthDate: '1985-05-10' })];
    expect(upcomingBirthdays(rows, '2025-05-10').map((b) => [b.employee.id, b.date])).toEqual([[3, '2025-05-10'], [1, '2025-06-08']]);
  });

  it('orders by date across the turn of the year, equal dates in register order', () => {
    const rows = [e(1, { birthDate: '1990-01-03' }), e(2, { birthDate: '1991-12-28' }), e(3, { birthDate: '1980-01-03' }), e(4, { birthDate: '2001-12-20' })];
    expect(upcomingBirthdays(rows, '2025-12-20').map((b) => [b.employee.id, b.date])).toEqual([
      [4, '2025-12-20'], [2, '2025-12-28'], [1, '2026-01-03'], [3, '2026-01-03'],
    ]);
  });

  it.each([
    ['2025-02-20', '2025-03-01'],
    ['2024-02-20', '2024-02-29'],
    ['2025-03-02', '2026-03-01'],
  ])('29 February seen on %s falls on %s', (today, date) => {
    expect(nextBirthday('2000-02-29', today)).toBe(date);
  });

  it('runs over the end of the year', () => {
    expect(upcomingBirthdays([e(1, { birthDate: '1990-01-05' })], '2025-12-20')[0].date).toBe('2026-01-05');
    // A 29 February birthday is found from a window that holds 1 March, not only 28 February.
    expect(upcomingBirthdays([e(1, { birthDate: '2000-02-29' })], '2025-03-01').map((b) => b.date)).toEqual(['2025-03-01']);
    expect(upcomingBirthdays([e(1, { birthDate: '2000-02-29' })], '2025-02-01').map((b) => b.date)).toEqual(['2025-03-01']);
    expect(upcomingBirthdays([e(1, { birthDate: '2000-02-29' })], '2025-01-30')).toEqual([]);
  });
});

it('counts staff per store among active employees', () => {
  const rows = [e(1), e(2, { store: 'Norte' }), e(3), e(4, { terminationDate: '2025-01-01' })];
  expect(staffPerStore(activeEmployees(rows, '2025-05-10'))).toEqual([
    { store: 'Centro', count: 2, percent: (2 / 3) * 100 },
    { store: 'Norte', count: 1, percent: (1 / 3) * 100 },
  ]);
});
