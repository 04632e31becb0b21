import { describe, expect, it } from 'vitest';
import { confirmFigures, defaultDayCount, editFigures, initialEditFields, type EditFields } from './dialogFigures';
import { employee } from './testRecords';
import { planMonthRecharges } from './planning';
import { moneyInputText } from '../shared/domain/format';

const fields = (over: Partial<EditFields>): EditFields => ({ completedDate: '2026-03-07', mode: 'days', days: '0', amount: '', until: '', ...over });

describe('confirm dialog', () => {
  // The next fixed recharge is the one next month's plan holds: the stored day, clamped to that month.
  it.each([
    ['2026-01', 31, '2026-01-31', '2026-02-28'],
    ['2028-01', 31, '2028-01-31', '2028-02-29'],
    ['2026-01', 30, '2026-01-30', '2026-02-28'],
    ['2026-02', 31, '2026-02-28', '2026-03-31'],
    ['2026-04', 31, '2026-04-30', '2026-05-31'],
    ['2026-02', 29, '2026-02-28', '2026-03-29'],
    ['2026-03', 5, '2026-03-05', '2026-04-05'],
  ])('in %s a day-%i employee is planned on %s and next on %s, as next month\'s plan', (month, day, planned, next) => {
    const e = employee({ rechargeDate: `2025-12-${String(day).padStart(2, '0')}` });
    const row = planMonthRecharges([e], [], month, `${month}-01`)[0];
    expect(row.rechargeDate).toBe(planned);
    const f = confirmFigures(row, planned);
    expect(f.nextRecharge).toBe(next);
    const following = planMonthRecharges([e], [], next.slice(0, 7), next)[0];
    expect(following.rechargeDate).toBe(next);
    // What this recharge covers ends where the next planned one starts: no day paid twice or left out.
    expect(f.nextCredit).toBe(following.creditDate);
  });

  it('covers more days when loaded on or before the planned day than later', () => {
    const row = employee({ rechargeDate: '2026-03-05' });
    expect(confirmFigures(row, '2026-03-05').days).toBe(22);
    expect(confirmFigures(row, '2026-03-03').days).toBeGreaterThanOrEqual(22);
    expect(confirmFigures(row, '2026-03-16').days).toBeLessThan(22);
  });

  it.each([
    ['an empty completion day', employee({ rechargeDate: '2026-03-05' }), ''],
    ['an empty schedule', employee({ rechargeDate: '2026-03-05', workDays: [] }), '2026-03-05'],
    ['zero fares', employee({ rechargeDate: '2026-03-05', cardDailyFare: 0 }), '2026-03-05'],
  ])('cannot be confirmed with %s', (_name, row, day) => {
    const f = confirmFigures(row, day);
    expect([f.total, f.tooLate, f.canConfirm]).toEqual([0, false, false]);
  });
});

describe('edit dialog', () => {
  const twoCards = employee({ rechargeDate: '2026-03-05', secondCardType: 'Ótimo', secondCardDailyFare: 5.75 });

  it.each([
    ['96,80 at 4,40 a day', employee({ cardDailyFare: 4.4 }), '96,80', 22],
    ['an amount below one day', employee({ cardDailyFare: 4.4 }), '4,39', 0],
    ['0,30 at 0,10 a day', employee({ cardDailyFare: 0.1 }), '0,30', 3],
    ['250,00 at 4,50 + 5,75', twoCards, '250,00', 24],
  ])('amount mode counts whole days in cents: %s', (_name, row, amount, days) => {
    const f = editFigures(row, fields({ mode: 'amount', amount }));
    expect(f.days).toBe(days);
    expect(f.canConfirm).toBe(f.total > 0);
  });

  it('records the typed amount with the day field as count when both fares are 0', () => {
    const zero = employee({ cardDailyFare: 0, secondCardType: 'Ótimo', secondCardDailyFare: 0 });
    expect(editFigures(zero, fields({ mode: 'amount', amount: '80,00', days: '12' }))).toMatchObject({ days: 12, total: 80, card1: 0, card2: 0, canConfirm: true });
    expect(editFigures(zero, fields({ mode: 'days', days: '12' })).canConfirm).toBe(false);
    expect(editFigures(zero, fields({ mode: 'until', until: '2026-04-05' })).canConfirm).toBe(false);
  });

  it.each([
    ['a day count', 'days', { days: '10' }, 10, 102.5],
    ['a negative day count', 'days', { days: '-3' }, 0, 0],
    ['an empty day count', 'days', { days: '' }, 0, 0],
    // Credit 10 March; until 5 April plus the delay: work days of [10 March, 8 April).
    ['an end day', 'until', { until: '2026-04-05' }, 21, 21 * 10.25],
    ['no end day', 'until', { until: '' }, 0, 0],
  ] as const)('%s (%s mode)', (_name, mode, over, days, total) => {
    const f = editFigures(twoCards, fields({ mode, ...over }));
    expect(f.days).toBe(days);
    expect(f.total).toBeCloseTo(total, 10);
  });

  it('shows the end day only for a count above 0 and stays bounded without a schedule', () => {
    expect(editFigures(twoCards, fields({ days: '1' })).endDay).toBe('2026-03-10');
    expect(editFigures(twoCards, fields({ days: '0' })).endDay).toBeNull();
    expect(editFigures(employee({ workDays: [] }), fields({ days: '366' })).endDay).toBeNull();
    expect(editFigures(employee({ cardDailyFare: 0.01 }), fields({ mode: 'amount', amount: '99.999.999,99' })).endDay).toBeNull();
    expect(editFigures(twoCards, fields({ completedDate: '', days: '5' }))).toMatchObject({ credit: null, endDay: null, canConfirm: false });
  });

  it('opens a manual recharge on today with the count up to the next credit', () => {
    const manual = employee({ rechargeDate: '2026-03-05', amount: 99 });
    const f = initialEditFields(manual, '2026-03-05', moneyInputText);
    expect(f).toEqual({ completedDate: '2026-03-05', mode: 'days', days: '22', amount: '99,00', until: '2026-04-05' });
  });

  it('opens a manual recharge of a record saved months ago with no days to cover', () => {
    expect(defaultDayCount(employee({ rechargeDate: '2025-10-05' }), '2026-03-05')).toBe(0);
    expect(initialEditFields(employee({ rechargeDate: '2025-10-05', amount: 0 }), '2026-03-05', moneyInputText).amount).toBe('');
  });

  it('opens a recorded recharge with its own day, days and total', () => {
    const row = employee({ completedDate: '2026-03-07', chargedDays: 21, amount: 94.5, rechargeDate: '2026-03-05' });
    expect(initialEditFields(row, '2026-05-01', moneyInputText)).toMatchObject({ completedDate: '2026-03-07', days: '21', amount: '94,50' });
  });
});
