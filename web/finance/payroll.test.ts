import { describe, expect, it } from 'vitest';
import { financeEmployeesOf } from '../shared/domain/derived';
import { todayIso } from '../shared/domain/dates';
import { employee, entry } from './testRecords';
import {
  AMOUNT_NEGATIVE, AMOUNT_UNREADABLE, amountInputText, applyDateToAll, hiddenSet, hideFrom, isPaid, monthEntries, parseAmountInput, restoreToRegistrations, upsertEntry, visibleEmployees,
} from './payroll';

describe('finance employee list', () => {
  it.each([
    ['terminated on the 1st of the month', { terminationDate: '2026-03-01' }, ['2026-02', '2026-03', '2026-05', '2026-06'], [true, true, true, false]],
    ['terminated on 20 March', { terminationDate: '2026-03-20', active: false, employmentStatus: 'Desligado' as const }, ['2026-03', '2026-04', '2026-05', '2026-06'], [true, true, true, false]],
    ['terminated in November', { terminationDate: '2025-11-10' }, ['2025-11', '2025-12', '2026-01', '2026-02'], [true, true, true, false]],
    ['"Desligado" without a date', { employmentStatus: 'Desligado' as const }, ['2020-01', '2026-03', '2030-12'], [false, false, false]],
    ['inactive without a date', { active: false }, ['2026-03'], [false]],
    ['terminated after the 1st: listed like anyone', { terminationDate: '2026-03-02' }, ['2026-03'], [true]],
  ])('%s', (_name, fields, months, listed) => {
    const e = employee(1, fields);
    expect(months.map((m) => financeEmployeesOf([e], m).length === 1)).toEqual(listed);
  });
});

describe('paid rule', () => {
  it('counts a date as paid from that calendar day on, whatever the hour', () => {
    const lateEvening = new Date(2026, 2, 10, 23, 0, 0);
    const today = todayIso(lateEvening);
    expect(today).toBe('2026-03-10');
    expect(isPaid('2026-03-10', today)).toBe(true);
    expect(isPaid('2026-03-11', today)).toBe(false);
    expect(isPaid('2026-03-11', todayIso(new Date(2026, 2, 11, 0, 0, 1)))).toBe(true);
    expect(isPaid(undefined, today)).toBe(false);
  });
});

describe('writing an entry', () => {
  const now = 1_700_000_000_000;

  it('creates a zero entry with the time plus the employee id, and keeps id and unknown fields later', () => {
    const first = upsertEntry([], 7, '2026-03', { salary: 1500, noPayments: false }, now);
    expect(first).toEqual([{ id: now + 7, employeeId: 7, period: '2026-03', salary: 1500, advance: 0, vacation: 0, severance: 0, noPayments: false }]);
    const carried = [{ ...first[0], extra: 'x' }];
    const second = upsertEntry(carried, 7, '2026-03', { advancePaidAt: '2026-03-20', noPayments: false }, now + 99);
    expect(second[0]).toMatchObject({ id: now + 7, salary: 1500, advancePaidAt: '2026-03-20', extra: 'x' });
  });

  it('removes a date that is emptied', () => {
    const list = [entry(1, '2026-03', { salaryPaidAt: '2026-03-05' })];
    const next = upsertEntry(list, 1, '2026-03', { salaryPaidAt: undefined, noPayments: false }, now);
    expect('salaryPaidAt' in next[0]).toBe(false);
  });

  it('shows the last of duplicated entries and leaves one after the first edit, at the end of the list', () => {
    const list = [entry(1, '2026-03', { id: 1, salary: 100 }), entry(2, '2026-03'), entry(1, '2026-03', { id: 2, salary: 200 })];
    expect(monthEntries(list, '2026-03').get(1)?.salary).toBe(200);
    const next = upsertEntry(list, 1, '2026-03', { advance: 50, noPayments: false }, now);
    expect(next.map((e) => [e.employeeId, e.id])).toEqual([[2, 2003], [1, 2]]);
    expect(next[1]).toMatchObject({ salary: 200, advance: 50 });
  });

  it.each([
    // A dot groups thousands, a comma is the decimal mark.
    ['1.850', 1850], ['1.500', 1500], ['1.850,5', 1850.5], ['1.850,00', 1850], ['2.100,50', 2100.5], ['12.345', 12345],
    ['1.234.567,89', 1234567.89], ['1.850,', 1850], ['150', 150], [' 150 ', 150], ['R$ 1.850,00', 1850],
    // Where the text cannot be Brazilian it is still read as meant.
    ['1,850.00', 1850], ['1.85', 1.85], ['0.500', 0.5], ['1234.56', 1234.56],
    // Rounded half up on the typed digits.
    ['1,005', 1.01], ['0,125', 0.13], ['1,004', 1], ['1500,555', 1500.56], ['', 0],
    // Half-typed amounts read as far as they go.
    ['0', 0], ['0,', 0], [',5', 0.5], ['0.5', 0.5], ['0,50', 0.5], ['1.500,50', 1500.5],
  ])('stores the typed amount %j as %s', (text, value) => expect(parseAmountInput(text)).toEqual({ value }));

  it.each([
    ['-100', AMOUNT_NEGATIVE], ['-3', AMOUNT_NEGATIVE], ['-1.850,00', AMOUNT_NEGATIVE], ['1,850,00', AMOUNT_UNREADABLE], ['1,2,3', AMOUNT_UNREADABLE], ['12.34.56', AMOUNT_UNREADABLE],
    ['1.85.000', AMOUNT_UNREADABLE], ['1.850,5.0', AMOUNT_UNREADABLE], ['abc', AMOUNT_UNREADABLE], ['1e3', AMOUNT_UNREADABLE], ['..', AMOUNT_UNREADABLE],
  ])('refuses %j with a message instead of storing 0', (text, error) => expect(parseAmountInput(text)).toEqual({ error }));

  it.each([['1.850,50', 1850.5], ['0,50', 0.5], [',5', 0.5]])('reads every prefix of %j typed key by key, ending at %s', (text, value) => {
    const prefixes = Array.from(text, (_, i) => text.slice(0, i + 1));
    for (const prefix of prefixes) expect(parseAmountInput(prefix).error).toBeUndefined();
    expect(parseAmountInput(text).value).toBe(value);
  });

  it.each([[2100.5, '2.100,50'], [1850, '1.850,00'], [0.5, '0,50'], [0, '']])('shows the stored %s as %j, which reads back as itself', (value, text) => {
    expect(amountInputText(value)).toBe(text);
    expect(parseAmountInput(text)).toEqual({ value });
  });
});

describe('hiding and bringing back', () => {
  const now = 1_700_000_000_000;
  const staff = [employee(1, { terminationDate: '2026-04-10' }), employee(2)];

  it('hides from the month of "Salvar e ocultar" on, never before', () => {
    const list = hideFrom([entry(1, '2026-03', { salary: 900 })], 1, '2026-04', now);
    expect(list.at(-1)).toMatchObject({ employeeId: 1, period: '2026-04', noPayments: true, noPaymentsFrom: '2026-04' });
    expect([...hiddenSet(list, '2026-03')]).toEqual([]);
    expect([...hiddenSet(list, '2026-04')]).toEqual([1]);
    expect([...hiddenSet(list, '2027-01')]).toEqual([1]);
    expect(visibleEmployees(staff, hiddenSet(list, '2026-05'), '', false).map((e) => e.id)).toEqual([2]);
    // The settings tab lists hidden employees too.
    expect(visibleEmployees(staff, hiddenSet(list, '2026-05'), '', true).map((e) => e.id)).toEqual([1, 2]);
  });

  it('an edit of a hidden employee clears the mark but keeps him hidden', () => {
    const hidden = hideFrom([], 1, '2026-04', now);
    const edited = upsertEntry(hidden, 1, '2026-04', { salary: 10, noPayments: false }, now);
    expect(edited[0]).toMatchObject({ noPayments: false, noPaymentsFrom: '2026-04' });
    expect(hiddenSet(edited, '2026-04').has(1)).toBe(true);
  });

  it('"Voltar para cadastros" clears every month of the employee and keeps the order', () => {
    const list = [entry(1, '2026-04', { noPayments: true, noPaymentsFrom: '2026-04' }), entry(2, '2026-04'), entry(1, '2026-05', { noPaymentsFrom: '2026-04' })];
    const next = restoreToRegistrations(list, 1);
    expect(next.map((e) => e.employeeId)).toEqual([1, 2, 1]);
    expect(next.filter((e) => e.employeeId === 1).every((e) => e.noPayments === false && !('noPaymentsFrom' in e))).toBe(true);
    expect(next[1]).toBe(list[1]);
    expect(hiddenSet(next, '2026-06').size).toBe(0);
  });
});

describe('"Aplicar a todos"', () => {
  const now = 1_700_000_000_000;
  const staff = [employee(1, { employee: 'José Araújo' }), employee(2, { employee: 'Maria Souza' }), employee(3, { employee: 'Joana Lima' })];

  it('with a search dates only the matches, creating zero entries, and leaves other months alone', () => {
    const list = [entry(1, '2026-03', { salary: 1000, noPayments: true }), entry(2, '2026-03', { salary: 800 }), entry(1, '2026-02')];
    const shown = visibleEmployees(staff, new Set(), '  JOS ', false).concat(visibleEmployees(staff, new Set(), 'joana', false));
    expect(visibleEmployees(staff, new Set(), ' jose', false).map((e) => e.id)).toEqual([1]);
    const next = applyDateToAll(list, shown, '2026-03', 'salaryPaidAt', '2026-03-05', now);
    const march = monthEntries(next, '2026-03');
    expect(march.get(1)).toMatchObject({ salary: 1000, salaryPaidAt: '2026-03-05', noPayments: true });
    expect(march.get(3)).toMatchObject({ id: now + 3, salary: 0, salaryPaidAt: '2026-03-05' });
    expect(march.get(2)?.salaryPaidAt).toBeUndefined();
    expect(next.filter((e) => e.period === '2026-02')).toHaveLength(1);
    expect(next.slice(-2).map((e) => e.employeeId)).toEqual([1, 3]);
  });

  it('does nothing without a date', () => {
    const list = [entry(1, '2026-03')];
    expect(applyDateToAll(list, staff, '2026-03', 'advancePaidAt', '', now)).toBe(list);
  });
});
