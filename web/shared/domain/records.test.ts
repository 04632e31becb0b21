import { describe, expect, it } from 'vitest';
import { cardDailyFare, sickNoteDays, isActiveFlag, isFormallyEmployed, receivesTransit, type Employee, type Occurrence } from './records';
import { formatShortDate, maskCnpj, maskCpf, maskMoney, moneyInputText, parseMoney } from './format';

describe('input masks', () => {
  it.each([
    ['12345678901', '123.456.789-01'],
    ['1234', '123.4'],
    ['1234567890', '123.456.789-0'],
    ['123a456b789c01999', '123.456.789-01'],
    ['', ''],
  ])('maskCpf(%j) = %j', (input, out) => expect(maskCpf(input)).toBe(out));

  it.each([
    ['12345678000190', '12.345.678/0001-90'],
    ['123', '12.3'],
    ['123456789', '12.345.678/9'],
    ['1234567800019099', '12.345.678/0001-90'],
  ])('maskCnpj(%j) = %j', (input, out) => expect(maskCnpj(input)).toBe(out));

  it.each([
    ['1234', '12,34'],
    ['5', '0,05'],
    ['123456789012', '12.345.678,90'],
    ['9999999999', '99.999.999,99'],
    ['abc', ''],
    ['R$ 1.000,00', '1.000,00'],
  ])('maskMoney(%j) = %j', (input, out) => expect(maskMoney(input)).toBe(out));

  it.each([
    ['1.234,56', 1234.56],
    ['12,40', 12.4],
    ['', 0],
    ['abc', 0],
    ['0,29', 0.29],
  ])('parseMoney(%j) = %j', (input, out) => expect(parseMoney(input)).toBe(out));

  it('prefills money inputs from stored amounts without drifting a cent', () => {
    expect(moneyInputText(12.4)).toBe('12,40');
    expect(moneyInputText(0.29)).toBe('0,29');
    expect(moneyInputText(1.005)).toBe('1,01');
    expect(moneyInputText(undefined)).toBe('');
  });
});

describe('absent-value reads', () => {
  const bare = { id: 1, employee: 'Ana', role: 'Caixa', store: 'Centro', hiredAt: '2024-01-01' } as Employee;
  it('reads a bare record as active, formal and receiving transit', () => {
    expect(isActiveFlag(bare)).toBe(true);
    expect(isFormallyEmployed(bare)).toBe(true);
    expect(receivesTransit(bare)).toBe(true);
  });
  it('falls back to dailyFare only when cardDailyFare is absent', () => {
    expect(cardDailyFare({ ...bare, dailyFare: 9 })).toBe(9);
    expect(cardDailyFare({ ...bare, cardDailyFare: 0, dailyFare: 9 })).toBe(0);
    expect(cardDailyFare(bare)).toBe(0);
  });
  it('counts a sick note without days as one day', () => {
    const o = { id: 1, employeeId: 1, date: '2024-01-02', type: 'Atestado' } as Occurrence;
    expect(sickNoteDays(o)).toBe(1);
    expect(sickNoteDays({ ...o, days: 0 })).toBe(1);
    expect(sickNoteDays({ ...o, days: 3 })).toBe(3);
  });
});

describe('formatShortDate', () => {
  it('keeps the calendar day whatever the time zone', () => {
    expect(formatShortDate('2026-03-05')).toMatch(/^05 (de )?mar/);
    expect(formatShortDate('2026-03-29')).toMatch(/^29 (de )?mar/);
    expect(formatShortDate('2026-10-25')).toMatch(/^25 (de )?out/);
  });
});
