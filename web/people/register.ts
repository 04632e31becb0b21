// Which employees the register pages list.
import type { Employee } from '../shared/domain/records';
import { isTerminated } from '../shared/domain/termination';

export const ALL_STORES = 'Todas';

/** Distinct stores of the rows in plain code-unit order. */
export function registerStores(rows: Employee[]): string[] {
  return [...new Set(rows.map((e) => e.store))].sort();
}

/** Current employees of the chosen store whose name, job title or store contains the search (accents as typed). */
export function filterRegister(rows: Employee[], search: string, store: string, day: Date | string = new Date()): Employee[] {
  const query = search.toLowerCase();
  return rows.filter(
    (e) =>
      !isTerminated(e, day) &&
      (store === ALL_STORES || e.store === store) &&
      `${e.employee} ${e.role} ${e.store}`.toLowerCase().includes(query),
  );
}

export const hasTermination = (e: Employee) => !!e.terminationDate || e.active === false || e.employmentStatus === 'Desligado';

/** Terminated and pending employees, newest termination first, those without a date last. */
export function terminatedRows(rows: Employee[]): Employee[] {
  return rows
    .filter(hasTermination)
    .map((e, i) => ({ e, i }))
    .sort((a, b) => {
      const da = a.e.terminationDate || '';
      const db = b.e.terminationDate || '';
      if (da !== db) {
        if (!da) return 1;
        if (!db) return -1;
        return da < db ? 1 : -1;
      }
      return a.i - b.i;
    })
    .map(({ e }) => e);
}

/** "Demitir funcionário" is offered while the record is not marked as terminated. */
export const canDismiss = (e: Employee) => e.active !== false && e.employmentStatus !== 'Desligado';
