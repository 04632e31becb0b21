// Values the frame derives from its state: filters, store access, the transit
// reference day and the employee lists handed to pages. Pure functions.

import { addMonthsToMonth, clampedDayOfMonth, type IsoDate, type IsoMonth } from './dates';
import type { Employee } from './records';
import { isTerminated } from './termination';

export const ALL = 'Todas';

export function passesHeaderFilters(record: { store?: string; role?: string }, selectedStore: string, selectedRole: string): boolean {
  return (selectedStore === ALL || selectedStore === record.store) && (selectedRole === ALL || selectedRole === record.role);
}

export function isStoreAccessible(storeAccess: string[], store: string | undefined): boolean {
  return storeAccess.includes('*') || (store !== undefined && storeAccess.includes(store));
}

/** The transit reference day: the selected day clamped to the selected month. */
export function referenceDateOf(period: IsoMonth, day: number): IsoDate {
  return clampedDayOfMonth(period, day);
}

const collator = new Intl.Collator('pt-BR');
export function rolesOf(employees: Employee[]): string[] {
  const set = new Set<string>();
  for (const e of employees) if (e.role) set.add(e.role);
  return [...set].sort(collator.compare);
}

/**
 * Employees the finance pages list for a month: those not terminated on its
 * first day, plus those terminated in that month or in the two months before.
 */
export function financeEmployeesOf(filtered: Employee[], period: IsoMonth): Employee[] {
  const first = `${period}-01`;
  return filtered.filter((e) => {
    if (!isTerminated(e, first)) return true;
    if (!e.terminationDate) return false;
    const terminationMonth = e.terminationDate.slice(0, 7);
    return period >= terminationMonth && period < addMonthsToMonth(terminationMonth, 3);
  });
}

/** Display name and initials of the sidebar's user block. */
export function userBadge(fullName: string | undefined): { name: string; initials: string } {
  const raw = fullName === undefined || fullName === '' ? 'Usuário' : fullName;
  const words = raw.trim().split(/\s+/).filter(Boolean);
  const first = words[0] ?? '';
  const last = words.length > 1 ? words[words.length - 1] : '';
  const name = words.length > 1 ? `${first} ${last}` : first;
  const initials = ((first.charAt(0) || 'U') + (last ? last.charAt(0) : '')).toUpperCase();
  return { name, initials };
}
