// Tax guides of the companies of the group: the month's totals, the summary per
// company, the table, the form and the groups of the export. Pure.
import { changesOver } from '../shared/domain/formChanges';
import type { IsoDate, IsoMonth } from '../shared/domain/dates';
import type { TaxGuide } from '../shared/domain/records';
import { formatDecimal, parseMoney } from '../shared/domain/format';
import { isStoreAccessible } from '../shared/domain/derived';

export const NO_COMPANY = 'Sem empresa';
export const TAX_EXPORT_FILTERS = ['Todos', 'Pagos', 'Não pagos'] as const;
export type TaxExportFilter = (typeof TAX_EXPORT_FILTERS)[number];

const collator = new Intl.Collator('pt-BR');

export interface TaxForm {
  description: string;
  category: string;
  dueDate: IsoDate;
  amount: string;
  note: string;
  paid: boolean;
  paidAt: IsoDate;
}

export const defaultDueDate = (period: IsoMonth): IsoDate => `${period}-10`;

export function emptyTaxForm(period: IsoMonth): TaxForm {
  return { description: '', category: '', dueDate: defaultDueDate(period), amount: '', note: '', paid: false, paidAt: '' };
}

/** Ticking "Guia já paga" keeps a typed date or takes today; unticking empties it. */
export function togglePaid(form: TaxForm, paid: boolean, today: IsoDate): TaxForm {
  return { ...form, paid, paidAt: paid ? form.paidAt || today : '' };
}

/** The guide a submitted form stands for; editing keeps the guide's id and unknown fields. */
export function guideFromForm(form: TaxForm, period: IsoMonth, editing: TaxGuide | undefined, now: number): TaxGuide {
  const note = form.note.trim();
  const guide: TaxGuide = {
    ...(editing ?? {}),
    id: editing ? editing.id : now,
    period,
    description: form.description.trim(),
    category: form.category.trim(),
    dueDate: form.dueDate,
    amount: parseMoney(form.amount),
    paid: form.paid,
    paidAt: form.paid ? form.paidAt : undefined,
    note: note || undefined,
  };
  if (guide.paidAt === undefined) delete guide.paidAt;
  if (guide.note === undefined) delete guide.note;
  return guide;
}

/**
 * The guide saved from the edit form: the fields the form changed since it
 * was opened on `opened`, laid over the guide as it is now (`current`), so a
 * change made elsewhere meanwhile (say, marked paid) stays.
 */
export function editedGuide(opened: TaxGuide, form: TaxForm, period: IsoMonth, current: TaxGuide | undefined, now: number): TaxGuide {
  const edited = guideFromForm(form, period, opened, now);
  return current ? changesOver(guideFromForm(formFromGuide(opened), opened.period, opened, now), edited, current) : edited;
}

/** The form filled from a guide for editing ("1.234,50"). */
export function formFromGuide(guide: TaxGuide): TaxForm {
  return {
    description: guide.description ?? '',
    category: guide.category ?? '',
    dueDate: guide.dueDate ?? '',
    amount: formatDecimal(Number(guide.amount) || 0),
    note: guide.note ?? '',
    paid: Boolean(guide.paid),
    paidAt: guide.paidAt ?? '',
  };
}

/** Saving: an edited guide is replaced in place, a new one appended. */
export function saveGuide(list: TaxGuide[], guide: TaxGuide, editingId: number | null): TaxGuide[] {
  return editingId === null ? [...list, guide] : list.map((g) => (g.id === editingId ? guide : g));
}

export function markPaid(list: TaxGuide[], id: number, today: IsoDate): TaxGuide[] {
  return list.map((g) => (g.id === id ? { ...g, paid: true, paidAt: today } : g));
}

export function undoPaid(list: TaxGuide[], id: number): TaxGuide[] {
  return list.map((g) => {
    if (g.id !== id) return g;
    const next: TaxGuide = { ...g, paid: false };
    delete next.paidAt;
    return next;
  });
}

export const monthGuides = (list: TaxGuide[], period: IsoMonth) => list.filter((g) => g.period === period);
const amountOfGuide = (g: TaxGuide) => (Number.isFinite(Number(g.amount)) ? Number(g.amount) : 0);
const sumOf = (list: TaxGuide[]) => list.reduce((sum, g) => sum + amountOfGuide(g), 0);

export interface TaxTotals {
  total: number;
  paid: number;
  pending: number;
}

export function taxTotals(guides: TaxGuide[]): TaxTotals {
  const total = sumOf(guides);
  const paid = sumOf(guides.filter((g) => g.paid));
  return { total, paid, pending: total - paid };
}

export const companyOf = (g: TaxGuide) => g.category || NO_COMPANY;

/** Totals per company of the month, companies in Portuguese collation order. */
export function companySummary(guides: TaxGuide[]): Array<{ company: string } & TaxTotals> {
  const groups = new Map<string, TaxGuide[]>();
  for (const g of guides) groups.set(companyOf(g), [...(groups.get(companyOf(g)) ?? []), g]);
  return [...groups.entries()]
    .sort((a, b) => collator.compare(a[0], b[0]))
    .map(([company, list]) => ({ company, ...taxTotals(list) }));
}

/** Rows of the table: the search over description, company and note, by due date then description. */
export function tableRows(guides: TaxGuide[], search: string): TaxGuide[] {
  const needle = search.toLowerCase();
  return guides
    .filter((g) => [g.description ?? '', g.category ?? '', g.note ?? ''].join(' ').toLowerCase().includes(needle))
    .sort((a, b) => (a.dueDate < b.dueDate ? -1 : a.dueDate > b.dueDate ? 1 : collator.compare(a.description, b.description)));
}

/** The companies the form offers: the store list and every company a guide names. */
export function companyOptions(companies: string[], allGuides: TaxGuide[]): string[] {
  const set = new Set(companies);
  for (const g of allGuides) if (g.category) set.add(g.category);
  return [...set].sort(collator.compare);
}

export function exportedGuides(guides: TaxGuide[], filter: TaxExportFilter): TaxGuide[] {
  if (filter === 'Pagos') return guides.filter((g) => g.paid);
  if (filter === 'Não pagos') return guides.filter((g) => !g.paid);
  return guides;
}

export interface TaxExportGroup {
  company: string;
  guides: TaxGuide[];
  total: number;
}

/** Exported guides by company, companies and guides in Portuguese collation order. */
export function exportGroups(guides: TaxGuide[]): TaxExportGroup[] {
  const groups = new Map<string, TaxGuide[]>();
  for (const g of guides) groups.set(companyOf(g), [...(groups.get(companyOf(g)) ?? []), g]);
  return [...groups.entries()]
    .sort((a, b) => collator.compare(a[0], b[0]))
    .map(([company, list]) => ({
      company,
      guides: [...list].sort((a, b) => collator.compare(a.description, b.description)),
      total: sumOf(list),
    }));
}

/** After a deletion: editing the deleted guide ends, so a later save cannot claim to update it. */
export function deleteGuide(list: TaxGuide[], id: number, editingId: number | null): { list: TaxGuide[]; editingId: number | null } {
  return { list: list.filter((g) => g.id !== id), editingId: editingId === id ? null : editingId };
}

/**
 * The guides a user may change: all of them with "*", else those whose company
 * is one of its stores. A guide without a company belongs to no store.
 */
export function accessibleGuides(all: TaxGuide[], storeAccess: string[]): TaxGuide[] {
  return storeAccess.includes('*') ? all : all.filter((g) => isStoreAccessible(storeAccess, g.category));
}

/** The companies offered to a user: those of its stores. */
export function accessibleCompanies(companies: string[], storeAccess: string[]): string[] {
  return companies.filter((c) => isStoreAccessible(storeAccess, c));
}

/**
 * The whole list after edits made on the accessible guides (`edited`): every
 * other guide stays as it was, where it was, so a store-limited save changes
 * nothing outside its stores. Accessible guides are matched by id in order;
 * those gone from `edited` were deleted, those not matched are new and go last.
 */
export function withAccessibleEdits(all: TaxGuide[], edited: TaxGuide[], storeAccess: string[]): TaxGuide[] {
  if (storeAccess.includes('*')) return edited;
  const byId = new Map<number, TaxGuide[]>();
  for (const g of edited) byId.set(g.id, [...(byId.get(g.id) ?? []), g]);
  const merged: TaxGuide[] = [];
  for (const g of all) {
    if (!isStoreAccessible(storeAccess, g.category)) merged.push(g);
    else {
      const next = byId.get(g.id)?.shift();
      if (next) merged.push(next);
    }
  }
  for (const rest of byId.values()) merged.push(...rest);
  return merged;
}
