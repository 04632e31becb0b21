// What the recharge dialogs compute from their fields. Pure, so every figure
// can be checked without rendering a dialog.

import { addDays, isIsoDate, type IsoDate } from '../shared/domain/dates';
import { type Employee } from '../shared/domain/records';
import { parseMoney, toCents } from '../shared/domain/format';
import { faresOf, shareByFares } from './fares';
import { creditDelayOf, nextFixedRecharge } from './planning';
import { countWorkDays, dayOfNthWorkDay } from './workDays';

export type DialogRecord = Employee & { completedDate?: IsoDate; chargedDays?: number; periodCompletionId?: number; fixedDay?: number };

export interface ConfirmFigures {
  credit: IsoDate | null;
  nextRecharge: IsoDate;
  nextCredit: IsoDate;
  days: number;
  card1: number;
  card2: number;
  total: number;
  /** This credit reaches the next one: the recharge cannot be recorded for this planned day. */
  tooLate: boolean;
  canConfirm: boolean;
}

/** The confirm dialog: the recharge covers the work days from its own credit to the next month's credit. */
export function confirmFigures(record: DialogRecord, completedDate: IsoDate): ConfirmFigures {
  const advance = creditDelayOf(record);
  const credit = isIsoDate(completedDate) ? addDays(completedDate, advance) : null;
  const nextRecharge = nextFixedRecharge(record);
  const nextCredit = addDays(nextRecharge, advance);
  const fares = faresOf(record);
  const days = credit ? countWorkDays(record, credit, nextCredit) : 0;
  const card1 = days * fares.card1;
  const card2 = days * fares.card2;
  const total = card1 + card2;
  const tooLate = credit !== null && isIsoDate(nextCredit) && credit >= nextCredit;
  return { credit, nextRecharge, nextCredit, days, card1, card2, total, tooLate, canConfirm: credit !== null && !tooLate && total > 0 };
}

export type RechargeEntryMode = 'days' | 'amount' | 'until';

export interface EditFields {
  completedDate: IsoDate;
  mode: RechargeEntryMode;
  /** Text of the day-count field. */
  days: string;
  /** Masked money text. */
  amount: string;
  until: IsoDate;
}

/** Work days from the credit of `completedDate` up to the credit after the row's next fixed recharge. */
export function defaultDayCount(record: DialogRecord, completedDate: IsoDate): number {
  if (!isIsoDate(completedDate)) return 0;
  const advance = creditDelayOf(record);
  const end = addDays(nextFixedRecharge(record), advance);
  return countWorkDays(record, addDays(completedDate, advance), end);
}

export interface EditFigures {
  credit: IsoDate | null;
  days: number;
  /** Day on which the last charged day falls; null when there is none to show. */
  endDay: IsoDate | null;
  card1: number;
  card2: number;
  total: number;
  canConfirm: boolean;
}

/** A day-count text read as a number of days: negative, empty or unreadable counts as 0. */
export function dayCountOf(text: string): number {
  const n = Number(text);
  return text.trim() !== '' && Number.isFinite(n) && n > 0 ? n : 0;
}

export function editFigures(record: DialogRecord, fields: EditFields): EditFigures {
  const advance = creditDelayOf(record);
  const credit = isIsoDate(fields.completedDate) ? addDays(fields.completedDate, advance) : null;
  const fares = faresOf(record);
  let days: number;
  let total: number;
  if (fields.mode === 'amount') {
    total = parseMoney(fields.amount);
    // Whole cents on both sides: 96,80 at 4,40 a day is 22 days, which
    // floating-point division would make 21.
    const perDayCents = toCents(fares.perDay);
    days = perDayCents > 0 ? Math.floor(toCents(total) / perDayCents) : dayCountOf(fields.days);
  } else if (fields.mode === 'until') {
    days = credit && isIsoDate(fields.until) ? countWorkDays(record, credit, addDays(fields.until, advance)) : 0;
    total = days * fares.perDay;
  } else {
    days = dayCountOf(fields.days);
    total = days * fares.perDay;
  }
  const { card1, card2 } = shareByFares(total, fares);
  const endDay = credit && days > 0 ? dayOfNthWorkDay(record, credit, days) : null;
  return { credit, days, endDay, card1, card2, total, canConfirm: credit !== null && total > 0 };
}

/** The fields the edit dialog opens with. */
export function initialEditFields(record: DialogRecord, today: IsoDate, moneyText: (value: number) => string): EditFields {
  const completedDate = record.completedDate || today;
  const recorded = record.chargedDays;
  const days = typeof recorded === 'number' && Number.isFinite(recorded) ? recorded : defaultDayCount(record, completedDate);
  const amount = typeof record.amount === 'number' && record.amount > 0 ? moneyText(record.amount) : '';
  return { completedDate, mode: 'days', days: String(days), amount, until: nextFixedRecharge(record) };
}
