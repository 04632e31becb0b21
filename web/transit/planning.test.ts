import { describe, expect, it } from 'vitest';
import { countWorkDays } from './workDays';
import { planMonthRecharges, recordRecharge, rowForEventEdit } from './planning';
import { estimateCardBalance } from './balance';
import { latestRechargeRows } from './personRows';
import { confirmFigures, editFigures } from './dialogFigures';
import { splitRecordedTotal, faresOf } from './fares';
import { rechargeAlertCount } from './status';
import { employee, event } from './testRecords';
import type { Employee, PlannedRecharge, RechargeEvent } from '../shared/domain/records';
import { addDays, addMonthsToMonth, clampedDayOfMonth } from '../shared/domain/dates';

const plan = (e: Employee | Employee[], events: RechargeEvent[], month: string, reference: string) =>
  planMonthRecharges(Array.isArray(e) ? e : [e], events, month, reference);
const onlyRow = (e: Employee, events: RechargeEvent[], month = '2026-03', reference = '2026-03-01') => {
  const rows = plan(e, events, month, reference);
  expect(rows).toHaveLength(1);
  return rows[0];
};

const shift12x36 = employee({ scheduleType: '12x36', scheduleStartDate: '2026-03-01', rechargeDate: '2026-01-10', advance: 2, cardDailyFare: 1 });
const twoCards = employee({ cardDailyFare: 4.5, secondCardType: 'Ótimo', secondCardDailyFare: 5.75 });

describe('worked examples', () => {
  const examples: Array<[string, () => unknown, unknown]> = [
    ['March 2026, Mon–Fri, day 5, delay 3: 22 work days from the 8 March credit', () => countWorkDays(employee(), '2026-03-08', '2026-04-08'), 22],
    ['… planned on 5 March, credit on 8 March, R$ 99,00', () => {
      const r = onlyRow(employee(), []);
      return [r.rechargeDate, r.creditDate, r.amount, r.cardAmount, r.chargedDays];
    }, ['2026-03-05', '2026-03-08', 99, 99, undefined]],
    ['… status on 4 March', () => onlyRow(employee(), [], '2026-03', '2026-03-04').status, 'Próximo'],
    ['… status on 5 March', () => onlyRow(employee(), [], '2026-03', '2026-03-05').status, 'Pendente'],
    ['… status on 6 March', () => onlyRow(employee(), [], '2026-03', '2026-03-06').status, 'Atrasado'],
    ['… recharged on 7 March: late, credit 10 March, the event amounts', () => {
      const r = onlyRow(employee(), [event({ completedDate: '2026-03-07', chargedDays: 21, cardAmount: 94.5, totalAmount: 94.5 })]);
      return [r.status, r.creditDate, r.completedDate, r.chargedDays, r.amount, r.periodCompletionId];
    }, ['Recarregado atrasado', '2026-03-10', '2026-03-07', 21, 94.5, 100]],
    ['… recharged on 3 March', () => onlyRow(employee(), [event({ completedDate: '2026-03-03' })]).status, 'Recarregado'],
    ['… recharged on 5 March', () => onlyRow(employee(), [event({ completedDate: '2026-03-05' })]).status, 'Recarregado'],
    ['12x36 first shift 1 March: works 1, 3, 5, 7, 9 March and not in February', () =>
      ['2026-02-27', '2026-02-28', '2026-03-01', '2026-03-02', '2026-03-03', '2026-03-09', '2026-03-10'].map((d) => countWorkDays(shift12x36, d, addDays(d, 1)) === 1),
      [false, false, true, false, true, true, false]],
    ['12x36 from 1 March, day 10, delay 2: credit 12 March, 15 days', () => {
      const r = onlyRow(shift12x36, []);
      return [r.creditDate, r.amount];
    }, ['2026-03-12', 15]],
    ['balance on 20 March after a recharge on 5 March for 22 days: 13 days, R$ 58,50', () =>
      estimateCardBalance(onlyRow(employee(), [event({ completedDate: '2026-03-05', chargedDays: 22 })]), '2026-03-20'),
      { days: 13, card1: 58.5, card2: 0, balance: 58.5 }],
    ['confirm on 7 March: credit 10 March, next 5 April, next credit 8 April, 21 days, R$ 94,50', () => {
      const f = confirmFigures(onlyRow(employee(), []), '2026-03-07');
      return [f.credit, f.nextRecharge, f.nextCredit, f.days, f.total, f.tooLate, f.canConfirm];
    }, ['2026-03-10', '2026-04-05', '2026-04-08', 21, 94.5, false, true]],
    ['confirm on 5 April: the credit reaches the next credit', () => {
      const f = confirmFigures(onlyRow(employee(), []), '2026-04-05');
      return [f.tooLate, f.canConfirm];
    }, [true, false]],
    ['split of 250 with fares 4,50 and 5,75', () => splitRecordedTotal(250, faresOf(twoCards)), { totalAmount: 250, cardAmount: 109.76, secondCardAmount: 140.24 }],
    ['amount mode 250 with fares 4,50 and 5,75: 24 days, R$ 250,00', () => {
      const f = editFigures(twoCards, { completedDate: '2026-03-05', mode: 'amount', days: '0', amount: '250,00', until: '' });
      return [f.days, f.total, Math.round(f.card1 * 100) / 100, Math.round(f.card2 * 100) / 100];
    }, [24, 250, 109.76, 140.24]],
  ];
  it.each(examples)('%s', (_name, compute, expected) => {
    expect(compute()).toEqual(expected);
  });
});

describe('planned recharge day', () => {
  it.each([
    ['2026-02', '2026-02-28'],
    ['2028-02', '2028-02-29'],
    ['2026-04', '2026-04-30'],
    ['2026-03', '2026-03-31'],
  ])('day 31 in %s is %s, credit `advance` days later', (month, day) => {
    const r = onlyRow(employee({ rechargeDate: '2025-12-31' }), [], month, `${month}-01`);
    expect(r.rechargeDate).toBe(day);
    expect(r.creditDate > day).toBe(true);
  });

  it('leaves out an employee without a recharge day', () => {
    expect(plan(employee({ rechargeDate: '' }), [], '2026-03', '2026-03-01')).toEqual([]);
  });
});

describe('fares', () => {
  it.each([
    ['a stored 0 stays 0', { cardDailyFare: 0, dailyFare: 9 }, 0],
    ['absent falls back to dailyFare', { cardDailyFare: undefined, dailyFare: 9 }, 22 * 9],
    ['both absent count as 0', { cardDailyFare: undefined, dailyFare: undefined }, 0],
  ])('card 1: %s', (_name, fields, amount) => {
    expect(onlyRow(employee(fields), []).amount).toBe(amount);
  });

  it('plans the second card apart and leaves it out without one', () => {
    const withSecond = onlyRow(twoCards, []);
    expect([withSecond.cardAmount, withSecond.secondCardAmount, withSecond.amount]).toEqual([99, 22 * 5.75, 99 + 22 * 5.75]);
    const without = onlyRow(employee({ secondCardAmount: 50 }), []);
    expect('secondCardAmount' in without).toBe(false);
  });

  it('shows the planned amounts for an event without amounts (older format)', () => {
    const r = onlyRow(employee(), [{ id: 7, employeeId: 1, period: '2026-03', scheduledDate: '2026-03-05', completedDate: '2026-03-04' }]);
    expect([r.status, r.amount, r.cardAmount, r.chargedDays]).toEqual(['Recarregado', 99, 99, undefined]);
    // Without charged days the balance counts them: 21 work days from the 7 March credit, 9 of them used by the 20th.
    expect(estimateCardBalance(r, '2026-03-20').days).toBe(12);
  });

  it('records a total with zero fares as the whole total on the second card', () => {
    const zero = employee({ cardDailyFare: 0, secondCardType: 'Ótimo', secondCardDailyFare: 0 });
    expect(onlyRow(zero, []).amount).toBe(0);
    expect(splitRecordedTotal(80, faresOf(zero))).toEqual({ totalAmount: 80, cardAmount: 0, secondCardAmount: 80 });
  });
});

describe('participation', () => {
  it.each([
    ['termination on the reference day', { terminationDate: '2026-03-10' }, false],
    ['termination before the reference day', { terminationDate: '2026-03-02' }, false],
    ['termination the day after, even with active false', { terminationDate: '2026-03-11', active: false, employmentStatus: 'Desligado' as const }, true],
    ['no termination date, active false', { active: false }, false],
    ['no termination date, "Desligado"', { employmentStatus: 'Desligado' as const }, false],
    ['receivesTransit false', { receivesTransit: false }, false],
    ['an empty termination date', { terminationDate: '' }, true],
  ])('%s', (_name, fields, planned) => {
    expect(plan(employee(fields), [], '2026-03', '2026-03-10')).toHaveLength(planned ? 1 : 0);
  });

  it('keeps the order of the employees and every field of the employee', () => {
    const rows = plan([employee({ id: 3, employee: 'C', extra: 'kept' }), employee({ id: 2, employee: 'B' })], [], '2026-03', '2026-03-01');
    expect(rows.map((r) => r.id)).toEqual([3, 2]);
    expect(rows[0].extra).toBe('kept');
  });
});

describe("the month's event", () => {
  it.each([
    ['the later completion wins', [event({ id: 1, completedDate: '2026-03-09' }), event({ id: 2, completedDate: '2026-03-04' })], 1],
    ['on the same day the higher id', [event({ id: 9, completedDate: '2026-03-04' }), event({ id: 8, completedDate: '2026-03-04' })], 9],
    ['events of other employees and months do not count', [event({ id: 5, employeeId: 2 }), event({ id: 6, period: '2026-01', scheduledDate: '2026-01-05', completedDate: '2026-01-05' })], undefined],
  ])('%s', (_name, events, id) => {
    expect(onlyRow(employee(), events).periodCompletionId).toBe(id);
  });

  it('falls back to the next latest event, then to the plan, when events are cancelled', () => {
    const late = event({ id: 1, completedDate: '2026-03-09', totalAmount: 80 });
    const early = event({ id: 2, completedDate: '2026-03-04', totalAmount: 90 });
    const all = [late, early];
    expect(onlyRow(employee(), all).amount).toBe(80);
    const rest = all.filter((e) => e.id !== late.id);
    expect(onlyRow(employee(), rest)).toMatchObject({ periodCompletionId: 2, amount: 90, status: 'Recarregado' });
    const none = rest.filter((e) => e.id !== early.id);
    const row = onlyRow(employee(), none, '2026-03', '2026-03-06');
    expect(row).toMatchObject({ status: 'Atrasado', amount: 99, creditDate: '2026-03-08' });
    expect(row.completedDate).toBeUndefined();
  });
});

describe('recharge confirmed across the turn of the month', () => {
  // Planned on 28 February, confirmed on 2 March: stored under March, counted for February.
  const febRow = () => onlyRow(employee({ rechargeDate: '2026-01-28' }), [], '2026-02', '2026-03-02');
  const confirmed = () => recordRecharge([], febRow(), '2026-03-02', 20, 90, 500);

  it('stores the completion month and the planned day', () => {
    expect(confirmed()).toEqual([
      { id: 500, employeeId: 1, period: '2026-03', scheduledDate: '2026-02-28', completedDate: '2026-03-02', chargedDays: 20, cardAmount: 90, totalAmount: 90 },
    ]);
  });

  it('counts for the planned month, which is no longer late', () => {
    const e = employee({ rechargeDate: '2026-01-28' });
    expect(onlyRow(e, confirmed(), '2026-02', '2026-03-02')).toMatchObject({ status: 'Recarregado atrasado', completedDate: '2026-03-02', amount: 90 });
  });

  it('leaves the next month still to be recharged', () => {
    const e = employee({ rechargeDate: '2026-01-28' });
    const march = onlyRow(e, confirmed(), '2026-03', '2026-03-29');
    expect(march.status).toBe('Atrasado');
    expect(march.completedDate).toBeUndefined();
    expect(rechargeAlertCount([march])).toBe(1);
  });

  it.each([
    ['a recharge done ahead, in the month before its planned day,', '2026-02', { period: '2026-02', scheduledDate: '2026-03-02', completedDate: '2026-02-27' }],
    ['a manual recharge on a fixed day saved months ago', '2026-03', { period: '2026-03', scheduledDate: '2025-10-05', completedDate: '2026-03-06' }],
    ['a recharge done on or after the next fixed day', '2026-03', { period: '2026-03', scheduledDate: '2026-02-05', completedDate: '2026-03-05' }],
    ['a recharge done within its planned month', '2026-03', { period: '2026-03', scheduledDate: '2026-03-05', completedDate: '2026-03-30' }],
  ])('%s counts for %s', (_name, month, fields) => {
    const e = employee({ rechargeDate: '2026-01-02' });
    const events = [event(fields)];
    for (const m of ['2026-02', '2026-03']) {
      expect(onlyRow(e, events, m, `${m}-15`).periodCompletionId).toBe(m === month ? 100 : undefined);
    }
  });
});

describe('recording a recharge', () => {
  const row = onlyRow(twoCards, [], '2026-03', '2026-03-07');

  it('appends a new event rounded to cents and split by the fares', () => {
    const before = [event({ id: 1, employeeId: 9 })];
    const after = recordRecharge(before, row, '2026-03-07', 21, 215.2499, 777);
    expect(after[0]).toBe(before[0]);
    expect(after[1]).toEqual({
      id: 777, employeeId: 1, period: '2026-03', scheduledDate: '2026-03-05', completedDate: '2026-03-07',
      chargedDays: 21, cardAmount: 94.5, secondCardAmount: 120.75, totalAmount: 215.25,
    });
  });

  it('rounds halves of a cent up', () => {
    expect(recordRecharge([], employee(), '2026-03-07', 1, 10.125, 1)[0].totalAmount).toBe(10.13);
  });

  it('keeps id, month and planned day of an edited event, also on a second edit after moving it into the next month', () => {
    const original = event({ id: 42, period: '2026-03', scheduledDate: '2026-03-05', completedDate: '2026-03-30' });
    const others = [event({ id: 1, employeeId: 2 }), original, event({ id: 3, employeeId: 3 })];
    const first = recordRecharge(others, rowForEventEdit(employee(), original), '2026-04-02', 10, 45, 999);
    expect(first[1]).toMatchObject({ id: 42, period: '2026-03', scheduledDate: '2026-03-05', completedDate: '2026-04-02' });
    const second = recordRecharge(first, rowForEventEdit(employee(), first[1]), '2026-04-03', 12, 54, 1000);
    expect(second.map((e) => e.id)).toEqual([1, 42, 3]);
    expect(second[1]).toMatchObject({ period: '2026-03', scheduledDate: '2026-03-05', completedDate: '2026-04-03', chargedDays: 12, totalAmount: 54 });
  });

  it('an edit keeps what another computer changed in the event while the dialog was open', () => {
    const original = event({ id: 42, period: '2026-03', scheduledDate: '2026-03-05', completedDate: '2026-03-07', chargedDays: 10, totalAmount: 45, cardAmount: 45 });
    const opened = rowForEventEdit(employee(), original);
    // Meanwhile the other computer corrected the day count and the total; here only the completion day is changed.
    const now = { ...original, chargedDays: 12, totalAmount: 54, cardAmount: 54 };
    const [saved] = recordRecharge([now], opened, '2026-03-08', 10, 45, 999);
    expect(saved).toMatchObject({ id: 42, completedDate: '2026-03-08', chargedDays: 12, totalAmount: 54 });
  });

  // A manual recharge starts from the employee record, whose stored day lies in the month it was last saved.
  it.each([
    ['saved months ago', '2025-11-05', '2026-03-20', '2026-03-05'],
    ['saved last month, on a day still ahead this month', '2026-02-20', '2026-03-05', '2026-03-20'],
    ['on day 31, made in February', '2026-01-31', '2026-02-10', '2026-02-28'],
  ])('counts a manual recharge of a record %s for the month it was made in', (_case, stored, done, scheduled) => {
    const e = employee({ rechargeDate: stored });
    const month = done.slice(0, 7);
    const previous = addMonthsToMonth(month, -1);
    const earlier = event({ id: 7, period: previous, scheduledDate: clampedDayOfMonth(previous, Number(stored.slice(8))), completedDate: `${previous}-03` });
    const events = recordRecharge([earlier], e, done, 5, 22.5, 3);
    expect(events[1]).toMatchObject({ period: month, scheduledDate: scheduled });
    expect(onlyRow(e, events, month, done)).toMatchObject({ periodCompletionId: 3 });
    // The month before keeps its own recharge.
    expect(onlyRow(e, events, previous, `${previous}-28`)).toMatchObject({ periodCompletionId: 7 });
  });

  it('lays the event over the employee for editing', () => {
    const e = employee({ amount: 300, chargedDays: undefined });
    const ev = event({ id: 5, scheduledDate: '2026-03-05', completedDate: '2026-03-06', chargedDays: 20, cardAmount: 90, totalAmount: 90 });
    expect(rowForEventEdit(e, ev)).toMatchObject({
      id: 1, completedDate: '2026-03-06', chargedDays: 20, cardAmount: 90, amount: 90, periodCompletionId: 5, rechargeDate: '2026-03-05', status: 'Recarregado',
    });
  });
});

describe('one row per person', () => {
  const rows = [
    { id: 5, cpf: '111.222.333-44', employee: 'Ana', store: 'Centro' },
    { id: 2, cpf: '', employee: ' Bia ', store: 'Norte' },
    { id: 9, cpf: '11122233344', employee: 'Ana S.', store: 'Sul' },
    { id: 1, employee: 'bia', store: 'norte ' },
    { id: 9, cpf: '111-222-333-44', employee: 'Ana bis', store: 'Sul' },
  ] as PlannedRecharge[];

  it('keeps the highest id of each person in the place the person first occurs', () => {
    expect(latestRechargeRows(rows).map((r) => [r.id, r.employee])).toEqual([[9, 'Ana S.'], [2, ' Bia ']]);
  });

  it('keeps both records of one CPF in the plan and the alert count', () => {
    const a = employee({ id: 1 });
    const b = employee({ id: 2, employee: 'Ana (novo cadastro)' });
    const planned = plan([a, b], [], '2026-03', '2026-03-05');
    expect(planned).toHaveLength(2);
    expect(rechargeAlertCount(planned)).toBe(2);
    expect(latestRechargeRows(planned).map((r) => r.id)).toEqual([2]);
  });
});

describe('balance estimate', () => {
  const recharged = onlyRow(employee(), [event({ completedDate: '2026-03-05', chargedDays: 22 })]);
  it.each([
    ['before the credit', '2026-03-06', 22],
    ['on the credit day', '2026-03-08', 22],
    ['long after the window', '2026-06-30', 0],
  ])('%s', (_name, reference, days) => {
    expect(estimateCardBalance(recharged, reference).days).toBe(days);
  });

  it('is 0 without a recharge this month', () => {
    expect(estimateCardBalance(onlyRow(employee(), []), '2026-03-20')).toEqual({ days: 0, card1: 0, card2: 0, balance: 0 });
  });
});
