// Figures of the finance dashboard: the month's payroll totals by payment
// type, paid and pending, per store and per job title, and the employees
// behind each figure. Pure; today is passed in.
import type { IsoDate, IsoMonth } from '../app/dates';
import type { Employee, FinancialEntry } from '../app/records';
import { amountOf, isPaid, PAYMENT_TYPES, type PaymentType } from './payroll';

export type FinanceCategory = PaymentType | 'pending' | 'paid' | 'total';

export interface MonthTotals {
  salary: number;
  advance: number;
  vacation: number;
  severance: number;
  paid: number;
  pending: number;
  total: number;
}

const collator = new Intl.Collator('pt-BR');

/** Every entry of the month that belongs to a listed employee, in list order. */
export function listedMonthEntries(employees: Employee[], entries: FinancialEntry[], period: IsoMonth): FinancialEntry[] {
  const ids = new Set(employees.map((e) => e.id));
  return entries.filter((entry) => entry.period === period && ids.has(entry.employeeId));
}

/** Salary, advance, vacation, severance, the paid part and what is still pending. */
export function monthTotals(monthEntries: FinancialEntry[], today: IsoDate): MonthTotals {
  const t: MonthTotals = { salary: 0, advance: 0, vacation: 0, severance: 0, paid: 0, pending: 0, total: 0 };
  for (const entry of monthEntries) {
    for (const type of PAYMENT_TYPES) {
      const value = amountOf(entry, type.key);
      t[type.key] += value;
      if (isPaid(entry[type.dateField], today)) t.paid += value;
    }
  }
  t.pending = Math.max(0, t.salary + t.advance + t.vacation + t.severance - t.paid);
  t.total = t.pending + t.paid;
  return t;
}

export interface DrillItem {
  key: PaymentType;
  label: string;
  value: number;
  date?: IsoDate;
}

export interface DrillRow {
  employee: Employee;
  amount: number;
  items: DrillItem[];
}

/** The employees behind a card, largest amount first; equal amounts keep the entries' order. */
export function drillDown(
  category: FinanceCategory, employees: Employee[], monthEntries: FinancialEntry[], today: IsoDate,
): DrillRow[] {
  const byId = new Map(employees.map((e) => [e.id, e]));
  const rows: DrillRow[] = [];
  for (const entry of monthEntries) {
    const employee = byId.get(entry.employeeId);
    if (!employee) continue;
    const items: DrillItem[] = [];
    for (const type of PAYMENT_TYPES) {
      const value = amountOf(entry, type.key);
      if (value <= 0) continue;
      const date = entry[type.dateField];
      const paid = isPaid(date, today);
      const keep =
        category === 'total' || (category === 'paid' && paid) || (category === 'pending' && !paid) || category === type.key;
      if (keep) items.push({ key: type.key, label: type.shortLabel, value, date });
    }
    const amount = items.reduce((sum, item) => sum + item.value, 0);
    if (amount > 0) rows.push({ employee, amount, items });
  }
  // Array.prototype.sort is stable, so equal amounts keep the entries' order.
  return rows.sort((a, b) => b.amount - a.amount);
}

export interface StoreAmounts {
  store: string;
  salary: number;
  advance: number;
}

/** One row per store of the listed employees, in Portuguese collation order. */
export function storeAmounts(employees: Employee[], monthEntries: FinancialEntry[]): StoreAmounts[] {
  const storeOf = new Map(employees.map((e) => [e.id, e.store ?? '']));
  const rows = new Map<string, StoreAmounts>();
  for (const e of employees) {
    const store = e.store ?? '';
    if (store && !rows.has(store)) rows.set(store, { store, salary: 0, advance: 0 });
  }
  for (const entry of monthEntries) {
    const row = rows.get(storeOf.get(entry.employeeId) ?? '');
    if (!row) continue;
    row.salary += amountOf(entry, 'salary');
    row.advance += amountOf(entry, 'advance');
  }
  return [...rows.values()].sort((a, b) => collator.compare(a.store, b.store));
}

export interface RoleAmounts {
  role: string;
  count: number;
  salary: number;
  advance: number;
  total: number;
}

export const NO_ROLE = 'Sem função';

/** One card per job title of the listed employees, counting employees with or without an entry. */
export function roleAmounts(employees: Employee[], monthEntries: FinancialEntry[]): RoleAmounts[] {
  const roleOf = new Map<number, string>();
  const cards = new Map<string, RoleAmounts>();
  for (const e of employees) {
    const role = e.role || NO_ROLE;
    roleOf.set(e.id, role);
    const card = cards.get(role) ?? { role, count: 0, salary: 0, advance: 0, total: 0 };
    card.count += 1;
    cards.set(role, card);
  }
  for (const entry of monthEntries) {
    const card = cards.get(roleOf.get(entry.employeeId) ?? '');
    if (!card) continue;
    card.salary += amountOf(entry, 'salary');
    card.advance += amountOf(entry, 'advance');
    card.total += PAYMENT_TYPES.reduce((sum, type) => sum + amountOf(entry, type.key), 0);
  }
  return [...cards.values()].sort((a, b) => collator.compare(a.role, b.role));
}
