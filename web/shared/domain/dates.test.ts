import { describe, expect, it } from 'vitest';
import { addDays, addMonths, clampedDayOfMonth, daysBetween, daysInMonth, daysOfMonth, formatDateBR, monthLabel, todayIso, weekday, addMonthsToMonth, isValidIsoDate, isValidMonth } from './dates';
import { formatShortDate } from './format';
import { isTerminated, isTerminationPending } from './termination';
import { employedDuring } from './employment';

// These tests run under several TZ values (see scripts/test.sh): none of the
// answers may depend on the zone or on a daylight-saving change.
describe('calendar arithmetic', () => {
  it.each([
    ['2026-01-31', 1, '2026-03-03'],
    ['2024-01-31', 1, '2024-03-02'],
    ['2026-03-15', 1, '2026-04-15'],
    ['2026-12-10', 1, '2027-01-10'],
    ['2026-03-31', -1, '2026-03-03'],
  ])('addMonths(%s, %i) = %s', (d, n, out) => expect(addMonths(d, n)).toBe(out));

  it.each([
    [2024, 2, 29], [2023, 2, 28], [1900, 2, 28], [2000, 2, 29], [2026, 4, 30], [2026, 12, 31], [2026, 1, 31],
  ])('daysInMonth(%i, %i) = %i', (year, month, days) => expect(daysInMonth(year, month)).toBe(days));

  it('counts calendar days across daylight-saving changes', () => {
    expect(daysBetween('2026-03-28', '2026-03-30')).toBe(2); // Europe, spring forward
    expect(daysBetween('2026-10-24', '2026-10-26')).toBe(2); // Europe, fall back
    expect(daysBetween('2018-11-03', '2018-11-05')).toBe(2); // Brazil, last DST start
    expect(addDays('2026-03-28', 1)).toBe('2026-03-29');
    expect(addDays('2026-03-29', 1)).toBe('2026-03-30');
    expect(addDays('2024-02-28', 1)).toBe('2024-02-29');
    expect(daysBetween('2026-01-01', '2026-01-01')).toBe(0);
    expect(daysBetween('2026-01-10', '2026-01-01')).toBe(-9);
  });

  it('gives weekdays by calendar', () => {
    expect(weekday('2026-03-01')).toBe(0);
    expect(weekday('2026-03-29')).toBe(0);
    expect(weekday('2026-10-25')).toBe(0);
  });

  it('clamps a day to the end of the month', () => {
    expect(clampedDayOfMonth('2024-02', 31)).toBe('2024-02-29');
    expect(clampedDayOfMonth('2023-02', 31)).toBe('2023-02-28');
    expect(clampedDayOfMonth('2026-04', 31)).toBe('2026-04-30');
  });

  it('takes today from the local calendar, not from UTC', () => {
    // 23:30 local on 31 Dec is still 31 Dec, whatever UTC says.
    expect(todayIso(new Date(2026, 11, 31, 23, 30))).toBe('2026-12-31');
    expect(todayIso(new Date(2026, 0, 1, 0, 10))).toBe('2026-01-01');
  });

  it('labels and shifts months', () => {
    expect(monthLabel('2026-03')).toBe('Março de 2026');
    expect(addMonthsToMonth('2026-12', 1)).toBe('2027-01');
    expect(addMonthsToMonth('2026-01', -1)).toBe('2025-12');
  });
});

describe('dates a user may choose', () => {
  it.each([
    ['2026-02-28', true],
    ['2024-02-29', true],
    ['2023-02-29', false],
    ['20255-01-15', false],
    ['0002-01-15', true],
    ['0000-01-15', false],
    ['2026-13-01', false],
    ['2026-1-01', false],
    ['', false],
  ])('isValidIsoDate(%j) = %s', (value, ok) => expect(isValidIsoDate(value)).toBe(ok));

  it.each([
    ['2026-02', true],
    ['20255-1', false],
    ['20255-01', false],
    ['0202-05', true],
    ['0000-05', false],
    ['2026-00', false],
    ['2026-2', false],
    ['', false],
  ])('isValidMonth(%j) = %s', (value, ok) => expect(isValidMonth(value)).toBe(ok));
});

// Stored dates are never validated: a hand-typed or migrated text must read
// as no date (or be shown as typed), never throw.
describe('stored texts that are no calendar day', () => {
  const UNREADABLE = ['10/01/2024', 'ontem', '2024-02-30', '2024-13-01', '2024-1-5', '', ' ', 'NaN-NaN-NaN'];
  it.each(UNREADABLE)('%j reads as no date', (text) => {
    expect(addDays(text, 29)).toBe('');
    expect(Number.isNaN(daysBetween(text, '2026-01-01'))).toBe(true);
    expect(Number.isNaN(weekday(text))).toBe(true);
    expect(formatDateBR(text)).toBe('');
    expect(formatShortDate(text)).toBe(text);
    expect(() => monthLabel(text.slice(0, 7))).not.toThrow();
    expect(() => daysOfMonth(text.slice(0, 7))).not.toThrow();
    // A termination date that is no day reads as none: `active` decides.
    const employee = { id: 1, employee: 'Ana', role: 'Caixa', store: 'Centro', hiredAt: '2024-01-01', terminationDate: text };
    expect(isTerminated(employee, '2026-01-01')).toBe(false);
    expect(isTerminated({ ...employee, active: false }, '2026-01-01')).toBe(true);
    expect(isTerminationPending(employee, '2026-01-01')).toBe(false);
    expect(employedDuring(employee, '2026-01-01', '2026-01-31')).toBe(true);
  });
});
