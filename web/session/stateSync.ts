// The state document exchanged with the server: every business slice in one
// JSON object with a revision. Loading replaces the frame's slices; saving
// sends the whole document back, one save at a time.
import { apiFetch, errorText } from '../bridge/apiFetch.ts';
import { usesServer } from '../bridge/runMode.ts';
import type { CompanyCnpjs, Employee, FinancialEntry, Occurrence, RechargeEvent, TaxGuide } from '../app/records';
import { unionStores } from '../app/storage';

export interface StateSettings {
  advanceDays: number;
  financialEntries: FinancialEntry[];
  taxEntries: TaxGuide[];
  taxCompanies: string[];
  companyCnpjs: CompanyCnpjs;
}

export interface ServerState {
  revision: number;
  employees: Employee[];
  events: RechargeEvent[];
  occurrences: Occurrence[];
  stores: string[];
  positions: string[];
  unregisteredReasons: string[];
  settings: StateSettings;
}

export interface StateSaveResult {
  revision: number;
}

/** The frame's business slices, as the document carries them. */
export type StateSlices = Omit<ServerState, 'revision' | 'settings'> & Pick<StateSettings, 'financialEntries' | 'taxEntries' | 'companyCnpjs'>;

export const SAVE_FAILED = 'Não foi possível salvar no banco.';
const statusMessage = (status: number) => `D1 respondeu ${status}`;

export async function loadState(): Promise<unknown | null> {
  if (!usesServer()) return null;
  const response = await apiFetch('/api/state', { method: 'GET', headers: { Accept: 'application/json' } });
  if (!response.ok) throw new Error(statusMessage(response.status));
  return JSON.parse(await response.text());
}

export async function saveState(document: ServerState): Promise<StateSaveResult> {
  if (!usesServer()) return { revision: document.revision };
  const response = await apiFetch('/api/state', {
    method: 'PUT',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(document),
  });
  let answer: unknown = {};
  try {
    answer = JSON.parse(await response.text());
  } catch {
    answer = {};
  }
  if (!response.ok) throw new Error(errorText(answer) ?? statusMessage(response.status));
  const revision = Number((answer as { revision?: unknown })?.revision);
  return { revision: revision ? revision : document.revision };
}

const listOr = <T,>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

/** The slices and revision a loaded document gives. A missing list loads as empty. */
export function slicesFromDocument(doc: unknown): { revision: number; slices: StateSlices } {
  const d = (doc && typeof doc === 'object' ? doc : {}) as Record<string, unknown>;
  const settings = (d.settings && typeof d.settings === 'object' ? d.settings : {}) as Record<string, unknown>;
  const cnpjs = settings.companyCnpjs;
  const revision = Number(d.revision);
  return {
    revision: Number.isFinite(revision) ? revision : 0,
    slices: {
      employees: listOr(d.employees),
      events: listOr(d.events),
      occurrences: listOr(d.occurrences),
      stores: unionStores(d.stores, settings.taxCompanies),
      positions: listOr(d.positions),
      unregisteredReasons: listOr(d.unregisteredReasons),
      financialEntries: listOr(settings.financialEntries),
      taxEntries: listOr(settings.taxEntries),
      companyCnpjs: cnpjs && typeof cnpjs === 'object' && !Array.isArray(cnpjs) ? (cnpjs as CompanyCnpjs) : {},
    },
  };
}

export function buildDocument(slices: StateSlices, revision: number, advanceDays: number): ServerState {
  return {
    revision,
    employees: slices.employees,
    events: slices.events,
    occurrences: slices.occurrences,
    stores: slices.stores,
    positions: slices.positions,
    unregisteredReasons: slices.unregisteredReasons,
    settings: {
      advanceDays,
      financialEntries: slices.financialEntries,
      taxEntries: slices.taxEntries,
      taxCompanies: slices.stores,
      companyCnpjs: slices.companyCnpjs,
    },
  };
}

/** The banner text of a failed save. */
export function saveErrorText(reason: unknown): string {
  return reason instanceof Error ? reason.message : SAVE_FAILED;
}
