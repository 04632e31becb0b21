// Figures of the finance dashboard: the month's payroll totals by payment
// type, paid and pending, per store and per job title, and the employees
// behind each figure. Pure; today is passed in.
import type { IsoDate, IsoMonth } from '../shared/domain/dates';
import type { Employee, FinancialEntry } from '../shared/domain/records';
import { entriesOfMonth, isPaid, PAYMENT_TYPES, type PaymentType } from './payroll';
import { storeKey } from './reports';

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

// The hot loops read the four fields by name: a computed key per payment type
// makes every read a generic lookup, several times slower over a big month.
const money = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);
const sumOfFour = (e: FinancialEntry) => money(e.salary) + money(e.advance) + money(e.vacation) + money(e.severance);

/** Amount and payment date of each type, in type order. */
function payments(e: FinancialEntry): Array<[PaymentType, number, IsoDate | undefined]> {
  return [
    ['salary', money(e.salary), e.salaryPaidAt],
    ['advance', money(e.advance), e.advancePaidAt],
    ['vacation', money(e.vacation), e.vacationPaidAt],
    ['severance', money(e.severance), e.severancePaidAt],
  ];
}

/** Salary, advance, vacation, severance, the paid part and what is still pending. */
export function monthTotals(monthEntries: FinancialEntry[], today: IsoDate): MonthTotals {
  const t: MonthTotals = { salary: 0, advance: 0, vacation: 0, severance: 0, paid: 0, pending: 0, total: 0 };
  for (const e of monthEntries) {
    const salary = money(e.salary);
    const advance = money(e.advance);
    const vacation = money(e.vacation);
    const severance = money(e.severance);
    t.salary += salary;
    t.advance += advance;
    t.vacation += vacation;
    t.severance += severance;
    if (isPaid(e.salaryPaidAt, today)) t.paid += salary;
    if (isPaid(e.advancePaidAt, today)) t.paid += advance;
    if (isPaid(e.vacationPaidAt, today)) t.paid += vacation;
    if (isPaid(e.severancePaidAt, today)) t.paid += severance;
  }
  t.pending = Math.max(0, t.salary + t.advance + t.vacation + t.severance - t.paid);
  t.total = t.pending + t.paid;
  return t;
}

const LABELS = Object.fromEntries(PAYMENT_TYPES.map((t) => [t.key, t.shortLabel])) as Record<PaymentType, string>;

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
    for (const [key, value, date] of payments(entry)) {
      if (value <= 0) continue;
      const paid = isPaid(date, today);
      const keep = category === 'total' || (category === 'paid' && paid) || (category === 'pending' && !paid) || category === key;
      if (keep) items.push({ key, label: LABELS[key], value, date });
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

export interface RoleAmounts {
  role: string;
  count: number;
  salary: number;
  advance: number;
  total: number;
}

export const NO_ROLE = 'Sem função';

export interface DashboardFigures {
  /** The month's entries of the listed employees, in list order. */
  monthEntries: FinancialEntry[];
  totals: MonthTotals;
  /** One row per store of the listed employees, in Portuguese collation order. */
  stores: StoreAmounts[];
  /** One card per job title, counting employees with or without an entry. */
  roles: RoleAmounts[];
}

/** Everything the dashboard shows for a month, in one pass over its entries. */
export function dashboardFigures(employees: Employee[], entries: FinancialEntry[], period: IsoMonth, today: IsoDate): DashboardFigures {
  const stores = new Map<string, StoreAmounts>();
  const roles = new Map<string, RoleAmounts>();
  const places = new Map<number, { store: StoreAmounts; role: RoleAmounts }>();
  for (const e of employees) {
    const storeName = storeKey(e);
    let store = stores.get(storeName);
    if (!store) stores.set(storeName, (store = { store: storeName, salary: 0, advance: 0 }));
    const roleName = e.role || NO_ROLE;
    let role = roles.get(roleName);
    if (!role) roles.set(roleName, (role = { role: roleName, count: 0, salary: 0, advance: 0, total: 0 }));
    role.count += 1;
    places.set(e.id, { store, role });
  }
  const month: FinancialEntry[] = [];
  for (const entry of entriesOfMonth(entries, period)) {
    const place = places.get(entry.employeeId);
    if (!place) continue;
    month.push(entry);
    const salary = money(entry.salary);
    const advance = money(entry.advance);
    place.store.salary += salary;
    place.store.advance += advance;
    place.role.salary += salary;
    place.role.advance += advance;
    place.role.total += sumOfFour(entry);
  }
  return {
    monthEntries: month,
    totals: monthTotals(month, today),
    stores: [...stores.values()].sort((a, b) => collator.compare(a.store, b.store)),
    roles: [...roles.values()].sort((a, b) => collator.compare(a.role, b.role)),
  };
}
