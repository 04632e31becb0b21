// Clocks in São Paulo moved on 4 November 2018; day counts must not notice.
process.env.TZ = 'America/Sao_Paulo';

import { describe, expect, it } from 'vitest';
import type { Employee } from '../shared/domain/records';
import {
  BIRTH_AFTER_HIRING, BIRTH_IN_FUTURE, HIRING_TOO_FAR, buildEmployeeRecord, draftFromEmployee, employeeDateProblems, newDraft, occupancy, overlayDraft, rechargeDateFor, rechargePreview,
  readWorkdaysDraft, type ScheduleState,
} from './employeeForm';

const weekdays: ScheduleState = { type: 'Personalizada', firstShift: '2025-01-01', workDays: [1, 2, 3, 4, 5] };
const stored: Employee = {
  id: 7, employee: 'Ana', role: 'Caixa', store: 'Centro', hiredAt: '2024-02-01', phone: '119999',
  cardDailyFare: 12.4, secondCardType: 'Ótimo', secondCardDailyFare: 0.29, rechargeDate: '2025-01-31', advance: 3,
  status: 'Próximo', experienceCritical: true, terminationDate: '2025-09-10', noticeStart: '2025-08-11', noticeEnd: '2025-09-10',
  terminationSettlementPaidAt: '2025-09-12', priorityTerminationDate: '2025-01-01', secondCard: 'x', extra: 'kept',
};

describe('editing draft', () => {
  it('opens stored fares in the money mask', () => {
    const d = draftFromEmployee(stored, '2025-05-10');
    expect(d.cardFare).toBe('12,40');
    expect(d.secondCardFare).toBe('0,29');
    expect(d.hasSecondCard).toBe(true);
  });

  it('falls back to the old total fare and the job title sex', () => {
    const d = draftFromEmployee({ id: 1, employee: 'B', role: 'Repositor', store: 'X', hiredAt: '', dailyFare: 9 }, '2025-05-10');
    expect(d.cardFare).toBe('9,00');
    expect(d.gender).toBe('Masculino');
    expect(d.hiredAt).toBe('2025-05-10');
  });
});

describe('month estimate', () => {
  it.each([
    ['2025-01-31', '2025-03-03'],
    ['2024-01-31', '2024-03-02'],
    ['2025-05-10', '2025-06-10'],
  ])('cycle from %s ends on %s', (credit, next) => {
    expect(rechargePreview(credit, weekdays, '', '', false).next).toBe(next);
  });

  it('counts the selected weekdays and multiplies each card without rounding', () => {
    // 2025-06-02 (Monday) to 2025-07-02: 22 weekdays.
    const p = rechargePreview('2025-06-02', weekdays, '12,40', '0,29', true);
    expect(p.days).toBe(22);
    expect(p.amount1).toBeCloseTo(272.8);
    expect(p.amount2).toBeCloseTo(6.38);
    expect(p.total).toBeCloseTo(22 * 12.69);
  });

  it('counts "12x36" every second day from the first shift, also before it', () => {
    // credit 2025-06-01, first shift four days later: days 1, 3, 5, 7 … of June count.
    const p = rechargePreview('2025-06-01', { type: '12x36', firstShift: '2025-06-05', workDays: [] }, '10,00', '', false);
    expect(p.days).toBe(15);
    expect(p.total).toBe(150);
  });

  it('keeps the "12x36" parity across a daylight-saving change', () => {
    const p = rechargePreview('2018-10-20', { type: '12x36', firstShift: '2018-10-20', workDays: [] }, '1,00', '', false);
    // 31 days from 20 Oct to 20 Nov, shift on the first: 16 shifts.
    expect(p.days).toBe(16);
  });
});

describe('recharge date', () => {
  it('clamps a day to the current month', () => {
    expect(rechargeDateFor('31', '2025-04-10')).toBe('2025-04-30');
    expect(rechargeDateFor('', '2025-04-10')).toBe('2025-04-01');
  });

  it('keeps a stored day 31 that the user did not change while the month is shorter', () => {
    const d = draftFromEmployee(stored, '2025-02-10');
    const r = buildEmployeeRecord(d, weekdays, stored, '2025-02-10', 1);
    expect(r.rechargeDate).toBe('2025-01-31');
    expect(r.creditDate).toBe('2025-02-03');
  });

  it('moves the day when the user picks another one', () => {
    const d = { ...draftFromEmployee(stored, '2025-02-10'), rechargeDay: '15' };
    expect(buildEmployeeRecord(d, weekdays, stored, '2025-02-10', 1).rechargeDate).toBe('2025-02-15');
  });
});

describe('occupancy', () => {
  const rows: Employee[] = [
    { id: 1, employee: 'Ana', role: 'r', store: 'Centro', hiredAt: '', rechargeDate: '2025-01-05' },
    { id: 2, employee: 'Ana', role: 'r', store: 'Centro', hiredAt: '', rechargeDate: '2025-03-05' },
    { id: 3, employee: 'Bia', role: 'r', store: 'Centro', hiredAt: '', rechargeDate: '2025-02-05', active: false, terminationDate: '2025-02-01' },
    { id: 4, employee: 'Caio', role: 'r', store: 'Norte', hiredAt: '', rechargeDate: '2025-02-05' },
  ];
  it.each([
    ['counts a name once and counts terminated employees', null, 2],
    ['leaves out the edited employee', 3, 1],
  ])('%s', (_label, editing, count) => {
    expect(occupancy(rows, 'Centro', 5, editing as number | null)).toBe(count);
  });
});

describe('record written', () => {
  it('keeps what the form does not edit and leaves out absent fields', () => {
    const r = buildEmployeeRecord(draftFromEmployee(stored, '2025-05-10'), weekdays, stored, '2025-05-10', 99);
    expect(r).toMatchObject({
      id: 7, phone: '119999', experienceCritical: true, terminationDate: '2025-09-10', noticeEnd: '2025-09-10',
      terminationSettlementPaidAt: '2025-09-12', experienceDays: 90, card: '', extra: 'kept', dailyFare: 12.69,
    });
    expect('priorityTerminationDate' in r).toBe(false);
    expect('secondCard' in r).toBe(false);
    expect('unregisteredReason' in r).toBe(false);
  });

  it('writes cost assistance instead of transit and drops the second card', () => {
    const d = { ...newDraft('2025-05-10', 3), receivesCostAssistance: true, receivesTransit: false, costAssistanceAmount: '300,00', cardFare: '5,00' };
    const r = buildEmployeeRecord(d, weekdays, null, '2025-05-10', 1234);
    expect(r).toMatchObject({ id: 1234, receivesTransit: false, receivesCostAssistance: true, costAssistanceAmount: 300, cardDailyFare: 5 });
    expect('secondCardType' in r).toBe(false);
    expect('gender' in r).toBe(false);
  });

  it.each([
    ['10', undefined, 'Pendente'],
    ['9', undefined, 'Atrasado'],
    ['11', undefined, 'Próximo'],
    ['9', 'Recarregado', 'Recarregado'],
  ] as const)('day %s with stored status %s gives %s', (day, previous, status) => {
    const initial = previous ? { ...stored, status: previous } : null;
    const d = { ...newDraft('2025-05-10', 3), rechargeDay: day };
    expect(buildEmployeeRecord(d, weekdays, initial, '2025-05-10', 1).status).toBe(status);
  });
});

describe('drafts', () => {
  it('overlays a stored draft on the defaults and ignores unreadable text', () => {
    const defaults = newDraft('2025-05-10', 4);
    expect(overlayDraft(defaults, JSON.stringify({ name: 'Rui', rechargeDay: '31' }))).toMatchObject({ name: 'Rui', rechargeDay: '31', advance: 4 });
    expect(overlayDraft(defaults, '{not json')).toEqual(defaults);
  });

  it.each([
    [null, [1, 2, 3, 4, 5]],
    ['[6,0]', [6, 0]],
    ['oops', [1, 2, 3, 4, 5]],
  ])('weekday draft %j reads as %j', (text, days) => {
    expect(readWorkdaysDraft(text)).toEqual(days);
  });
});

describe('dates that cannot be true', () => {
  const today = '2026-03-10';
  it.each([
    ['birth and admission in order', '1990-05-01', '2024-02-01', {}],
    ['no birth date yet', '', '2024-02-01', {}],
    ['birth today, admission later', '2026-03-10', '2026-04-01', {}],
    ['birth tomorrow', '2026-03-11', '2026-12-01', { birthDate: BIRTH_IN_FUTURE }],
    ['birth after admission', '2024-03-01', '2024-02-01', { birthDate: BIRTH_AFTER_HIRING }],
    ['birth on the admission day', '2024-02-01', '2024-02-01', { birthDate: BIRTH_AFTER_HIRING }],
    ['admission exactly a year ahead', '1990-05-01', '2027-03-10', {}],
    ['admission a year and a day ahead', '1990-05-01', '2027-03-11', { hiredAt: HIRING_TOO_FAR }],
    ['birth in the future and admission too far', '2026-06-01', '2027-06-01', { birthDate: BIRTH_IN_FUTURE, hiredAt: HIRING_TOO_FAR }],
    ['a half-typed date is left to the field', '0002-01-01', '20255-01-01', {}],
  ])('%s', (_case, birthDate, hiredAt, expected) => {
    expect(employeeDateProblems({ birthDate, hiredAt }, today)).toEqual(expected);
  });
});
