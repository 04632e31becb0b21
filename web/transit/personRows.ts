// One plan row per employee record. Rows are told apart by the employee's id,
// never by CPF: the employee form checks neither the digits nor duplicates, so
// two active employees can share a CPF (a typing mistake) and both must still
// be planned, shown and counted.

import type { PlannedRecharge } from '../app/records';

/** Rows with a repeated employee id reduced to the first; otherwise every row, in order. */
export function latestRechargeRows<T extends Pick<PlannedRecharge, 'id'>>(rows: T[]): T[] {
  const seen = new Set<number>();
  return rows.filter((row) => {
    if (seen.has(row.id)) return false;
    seen.add(row.id);
    return true;
  });
}
