// Daily fares of an employee's cards and the split of a recharged total
// between them.

import { cardDailyFare, hasSecondCard, secondCardDailyFare, type Employee } from '../shared/domain/records';
import { roundCents } from '../shared/domain/format';

export type FareFields = Pick<Employee, 'cardDailyFare' | 'dailyFare' | 'secondCardType' | 'secondCardDailyFare'>;

export interface Fares {
  card1: number;
  card2: number;
  /** Both fares together: what one work day costs. */
  perDay: number;
  hasSecond: boolean;
}

export function faresOf(employee: FareFields): Fares {
  const card1 = cardDailyFare(employee as Employee);
  const card2 = secondCardDailyFare(employee as Employee);
  return { card1, card2, perDay: card1 + card2, hasSecond: hasSecondCard(employee as Employee) };
}

export interface RecordedAmounts {
  totalAmount: number;
  cardAmount: number;
  /** Only with a second card; then both parts add up to the total. */
  secondCardAmount?: number;
}

/** The stored amounts of a recharge: the total to the cent, split in proportion to the fares. */
export function splitRecordedTotal(total: number, fares: Fares): RecordedAmounts {
  const totalAmount = roundCents(total);
  const cardAmount = fares.perDay > 0 ? roundCents((totalAmount * fares.card1) / fares.perDay) : 0;
  if (!fares.hasSecond) return { totalAmount, cardAmount };
  return { totalAmount, cardAmount, secondCardAmount: roundCents(totalAmount - cardAmount) };
}

/** Per-card shares of a total shown by the dialogs (not rounded). */
export function shareByFares(total: number, fares: Fares): { card1: number; card2: number } {
  if (!(fares.perDay > 0)) return { card1: 0, card2: 0 };
  return { card1: (total * fares.card1) / fares.perDay, card2: (total * fares.card2) / fares.perDay };
}
