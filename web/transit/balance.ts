// What is estimated to be left on the cards of a plan row at the reference
// day: the charged work days minus the work days already used since the credit.

import { addDays, addMonths, type IsoDate } from '../shared/domain/dates';
import type { PlannedRecharge } from '../shared/domain/records';
import { faresOf } from './fares';
import { creditDelayOf } from './planning';
import { countWorkDays } from './workDays';

export interface CardBalance {
  /** Work days still covered. */
  days: number;
  card1: number;
  card2: number;
  balance: number;
}

export function estimateCardBalance(row: PlannedRecharge, referenceDate: IsoDate): CardBalance {
  if (!row.completedDate) return { days: 0, card1: 0, card2: 0, balance: 0 };
  const credit = addDays(row.completedDate, creditDelayOf(row));
  const charged = row.chargedDays ? row.chargedDays : countWorkDays(row, credit, addMonths(credit, 1));
  const used = countWorkDays(row, credit, referenceDate);
  const days = Math.max(0, charged - used);
  const fares = faresOf(row);
  const card1 = days * fares.card1;
  const card2 = days * fares.card2;
  return { days, card1, card2, balance: card1 + card2 };
}
