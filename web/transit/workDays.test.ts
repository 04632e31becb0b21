import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { countWorkDays, dayOfNthWorkDay, type ScheduleFields } from './workDays';
import { employee } from './testRecords';
import { addDays, type IsoDate } from '../shared/domain/dates';

/** Whether the one day is worked: a window of that day alone. */
const worksOn = (e: ScheduleFields, day: IsoDate) => countWorkDays(e, day, addDays(day, 1)) === 1;

describe('work-day test', () => {
  it.each([
    ['custom weekdays in any order', { scheduleType: 'Personalizada' as const, workDays: [6, 2] }, ['2026-03-03', '2026-03-07'], ['2026-03-02', '2026-03-08']],
    ['absent list: Monday to Friday', { scheduleType: '6x1' as const, workDays: undefined }, ['2026-03-02', '2026-03-06'], ['2026-03-07', '2026-03-08']],
    ['empty list: never', { workDays: [] }, [], ['2026-03-02', '2026-03-07']],
    ['12x36 from the admission date without a first shift', { scheduleType: '12x36' as const, scheduleStartDate: '', hiredAt: '2026-03-02' }, ['2026-03-02', '2026-03-04'], ['2026-03-01', '2026-03-03']],
    ['12x36 without either date: every day', { scheduleType: '12x36' as const, scheduleStartDate: undefined, hiredAt: '' }, ['2026-03-01', '2026-03-02'], []],
    ['12x36 ignores the weekday list', { scheduleType: '12x36' as const, scheduleStartDate: '2026-03-01', workDays: [] }, ['2026-03-01', '2026-03-03'], ['2026-03-02']],
  ])('%s', (_name, fields, worked, free) => {
    const e = employee(fields);
    for (const d of worked) expect(worksOn(e, d), d).toBe(true);
    for (const d of free) expect(worksOn(e, d), d).toBe(false);
  });

  it('counts a window the same way as testing each day', () => {
    const schedules = [
      employee(),
      employee({ workDays: [0, 3] }),
      employee({ scheduleType: '12x36', scheduleStartDate: '2026-03-10' }),
      employee({ scheduleType: '12x36', scheduleStartDate: '2026-03-11' }),
    ];
    for (const e of schedules) {
      for (const [from, length] of [['2026-03-01', 45], ['2026-03-09', 6], ['2026-03-12', 1], ['2026-02-20', 0]] as const) {
        const to = addDays(from, length);
        let expected = 0;
        for (let i = 0; i < length; i += 1) if (worksOn(e, addDays(from, i))) expected += 1;
        expect(countWorkDays(e, from, to)).toBe(expected);
      }
    }
  });

  it('ends a window from 31 January before the run-over day of March', () => {
    const everyDay = employee({ workDays: [0, 1, 2, 3, 4, 5, 6] });
    expect(countWorkDays(everyDay, '2026-01-31', '2026-03-03')).toBe(31);
    expect(countWorkDays(everyDay, '2028-01-31', '2028-03-02')).toBe(31);
  });
});

describe('across a daylight-saving change', () => {
  // São Paulo moved its clocks from 00:00 to 01:00 on 4 November 2018, so
  // that day had 23 hours; a count of elapsed milliseconds drops a day there.
  const saved = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = 'America/Sao_Paulo';
  });
  afterAll(() => {
    process.env.TZ = saved;
  });

  it('keeps the 12x36 shifts alternating', () => {
    expect(new Date(2018, 10, 5, 12).getTime() - new Date(2018, 10, 3, 12).getTime()).toBe(47 * 3_600_000);
    const e = employee({ scheduleType: '12x36', scheduleStartDate: '2018-11-01' });
    expect(['2018-11-03', '2018-11-04', '2018-11-05', '2018-11-06'].map((d) => worksOn(e, d))).toEqual([true, false, true, false]);
    expect(countWorkDays(e, '2018-11-01', '2018-11-11')).toBe(5);
  });
});

describe('end-day search', () => {
  it('finds the day of the last charged work day, counting the start when worked', () => {
    expect(dayOfNthWorkDay(employee(), '2026-03-09', 1)).toBe('2026-03-09');
    expect(dayOfNthWorkDay(employee(), '2026-03-08', 22)).toBe('2026-04-07');
    expect(dayOfNthWorkDay(employee({ workDays: [3] }), '2026-03-01', 366)).not.toBeNull();
  });

  it.each([
    ['no work day at all', employee({ workDays: [] }), 5],
    ['a count beyond reach', employee(), 1e9],
    ['no count', employee(), 0],
  ])('stops with no end for %s', (_name, e, count) => {
    expect(dayOfNthWorkDay(e, '2026-03-01', count)).toBeNull();
  });

  it('stops without a start day', () => {
    expect(dayOfNthWorkDay(employee(), '', 3)).toBeNull();
  });
});
