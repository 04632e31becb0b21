// The slices of the shared state document, one entry each: where the slice
// is kept in browser storage, where it sits in the document, and what its
// items are, which says how it is read and merged (records by `id`, names as
// a set, a map key by key). Storage, the readable views, the sync, the tab
// sharing, the merge and the frame all loop over this table; the server's own
// list of the document's lists (src/server/state_lists.h) is checked against it.
import { formatDateBR } from './dates';
import type { CompanyCnpjs, Employee, FinancialEntry, Occurrence, RechargeEvent, TaxGuide } from './records';
import { EMPLOYEE_SHAPE, EVENT_SHAPE, FINANCIAL_ENTRY_SHAPE, OCCURRENCE_SHAPE, TAX_GUIDE_SHAPE, type Shape } from './readState';

/** The browser storage keys of the slices. */
export const SLICE_STORAGE = {
  /** The local database: one object with the employees and the recharge events. */
  db: 'fendral_db_v3',
  stores: 'fendral_stores_v2',
  taxCompanies: 'tarvo_tax_companies',
  positions: 'fendral_positions',
  unregisteredReasons: 'fendral_unregistered_reasons',
  occurrences: 'fendral_hr_occurrences',
  financialEntries: 'tarvo_financial_entries',
  taxEntries: 'tarvo_tax_entries',
  companyCnpjs: 'tarvo_company_cnpjs',
} as const;

export type SliceKind = 'records' | 'names' | 'map';

export interface DocumentPlace {
  at: 'top' | 'settings';
  key: string;
}

/** How a merge message names one item: a record, or a map's key. */
export type Describe = (item: unknown, personOf: (record: unknown) => string) => string;

interface SliceEntry {
  name: string;
  /**
   * Storage keys it is written under; a key several slices share holds an
   * object with one field per slice. Other tabs follow the first key; a slice
   * under several keys (or document places) reads as the union of them.
   */
  storage: readonly string[];
  document: readonly DocumentPlace[];
  kind: SliceKind;
  /** What a readable record is (records only). */
  shape?: Shape;
  /** How the merge names a record or key it could not apply (records and maps). */
  describe?: Describe;
  /** Two records for one employee and month, added on two computers, are one marked twice (recharges). */
  onePerEmployeeAndMonth?: boolean;
  /** The slice when nothing is stored; its type is the slice's type. */
  empty: () => unknown;
}

const field = (record: unknown, key: string): string => {
  const value = record && typeof record === 'object' ? (record as Record<string, unknown>)[key] : undefined;
  return typeof value === 'string' ? value : '';
};

function monthText(record: unknown): string {
  const text = field(record, 'period');
  return /^\d{4}-\d{2}$/.test(text) ? `${text.slice(5, 7)}/${text.slice(0, 4)}` : 'mês não informado';
}

/** In storage order; the document orders its lists by place and kind (see `DOCUMENT_PLACES`). */
export const SLICES = [
  {
    name: 'employees', storage: [SLICE_STORAGE.db], document: [{ at: 'top', key: 'employees' }], kind: 'records', shape: EMPLOYEE_SHAPE,
    describe: (r) => `cadastro de ${field(r, 'employee').trim() || 'funcionário sem nome'}`,
    empty: (): Employee[] => [],
  },
  {
    name: 'events', storage: [SLICE_STORAGE.db], document: [{ at: 'top', key: 'events' }], kind: 'records', shape: EVENT_SHAPE,
    describe: (r, personOf) => `recarga de ${personOf(r)} (${monthText(r)})`, onePerEmployeeAndMonth: true,
    empty: (): RechargeEvent[] => [],
  },
  {
    name: 'stores', storage: [SLICE_STORAGE.stores, SLICE_STORAGE.taxCompanies],
    document: [{ at: 'top', key: 'stores' }, { at: 'settings', key: 'taxCompanies' }], kind: 'names',
    empty: (): string[] => [],
  },
  {
    name: 'positions', storage: [SLICE_STORAGE.positions], document: [{ at: 'top', key: 'positions' }], kind: 'names',
    empty: (): string[] => [],
  },
  {
    name: 'unregisteredReasons', storage: [SLICE_STORAGE.unregisteredReasons], document: [{ at: 'top', key: 'unregisteredReasons' }], kind: 'names',
    empty: (): string[] => [],
  },
  {
    name: 'occurrences', storage: [SLICE_STORAGE.occurrences], document: [{ at: 'top', key: 'occurrences' }], kind: 'records', shape: OCCURRENCE_SHAPE,
    describe: (r, personOf) => `${field(r, 'type') || 'ocorrência'} de ${personOf(r)} em ${formatDateBR(field(r, 'date')) || 'data não informada'}`,
    empty: (): Occurrence[] => [],
  },
  {
    name: 'financialEntries', storage: [SLICE_STORAGE.financialEntries], document: [{ at: 'settings', key: 'financialEntries' }], kind: 'records',
    shape: FINANCIAL_ENTRY_SHAPE, describe: (r, personOf) => `lançamento financeiro de ${personOf(r)} (${monthText(r)})`,
    empty: (): FinancialEntry[] => [],
  },
  {
    name: 'taxEntries', storage: [SLICE_STORAGE.taxEntries], document: [{ at: 'settings', key: 'taxEntries' }], kind: 'records', shape: TAX_GUIDE_SHAPE,
    describe: (r) => `guia de imposto "${field(r, 'description') || 'sem descrição'}" (${monthText(r)})`,
    empty: (): TaxGuide[] => [],
  },
  {
    name: 'companyCnpjs', storage: [SLICE_STORAGE.companyCnpjs], document: [{ at: 'settings', key: 'companyCnpjs' }], kind: 'map',
    describe: (store) => `CNPJ da loja ${String(store)}`,
    empty: (): CompanyCnpjs => ({}),
  },
] as const satisfies readonly SliceEntry[];

export type Slice = (typeof SLICES)[number];
export type SliceName = Slice['name'];

/** The frame's business slices, as the document carries them. */
export type StateSlices = { [S in Slice as S['name']]: ReturnType<S['empty']> };

export const SLICE_NAMES: readonly SliceName[] = SLICES.map((s) => s.name);

export const sliceOf = (name: SliceName): SliceEntry => SLICES.find((s) => s.name === name) as SliceEntry;

export interface SlicePlace extends DocumentPlace {
  slice: SliceEntry & { name: SliceName };
}

const KIND_ORDER: readonly SliceKind[] = ['records', 'names', 'map'];

/** Every list of the document: the top ones, then the settings', each records first, then names, then maps. */
export const DOCUMENT_PLACES: readonly SlicePlace[] = (['top', 'settings'] as const).flatMap((at) =>
  KIND_ORDER.flatMap((kind) =>
    (SLICES as readonly (SliceEntry & { name: SliceName })[])
      .filter((s) => s.kind === kind)
      .flatMap((slice) => slice.document.filter((p) => p.at === at).map((p) => ({ ...p, slice }))),
  ),
);

/** Each storage key and the slices it holds, in storage order. */
export const STORAGE_SLICES: ReadonlyMap<string, readonly SliceName[]> = SLICES.reduce((keys, s) => {
  for (const key of s.storage) keys.set(key, [...(keys.get(key) ?? []), s.name]);
  return keys;
}, new Map<string, SliceName[]>());
