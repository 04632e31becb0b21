// One plan row per person. Several employee records can belong to one person
// (the same CPF registered twice); the overview and the calendar show only
// the most recent record.

import { employeeKey } from '../shared/domain/employeeKey';
import type { PlannedRecharge } from '../shared/domain/records';

/** Rows grouped by person: each group keeps its highest id, in the order the groups first occur. */
export function latestRechargeRows<T extends Pick<PlannedRecharge, 'id' | 'cpf' | 'employee' | 'store'>>(rows: T[]): T[] {
  const slots = new Map<string, number>();
  const kept: T[] = [];
  for (const row of rows) {
    const key = employeeKey(row);
    const slot = slots.get(key);
    if (slot === undefined) {
      slots.set(key, kept.length);
      kept.push(row);
    } else if (row.id > kept[slot].id) {
      kept[slot] = row;
    }
  }
  return kept;
}
