// Browser storage: the local database (employees and recharge events), the
// other data slices and the small settings. Every read tolerates missing or
// unreadable text; every write is guarded so a full storage never stops the
// frame.

import { employeeKey } from '../shared/domain/employeeKey';
import { SLICES, SLICE_STORAGE, type StateSlices } from '../shared/domain/slices';
import { cpfDigits, type Employee, type LegacyRechargeRow, type RechargeEvent } from '../shared/domain/records';

export const KEYS = {
  ...SLICE_STORAGE,
  legacyRows: 'fendral_rows_v2',
  theme: 'fendral_theme',
  session: 'fendral_session',
  advance: 'fendral_advance',
  employeeDraft: 'fendral_employee_draft',
  workdaysDraft: 'fendral_workdays_draft',
  currentModule: 'tarvo_current_module',
  currentPage: 'tarvo_current_page',
  settingsTab: 'tarvo_settings_tab',
  /** An earlier version's whole-document base of unsaved changes (read once, then removed). */
  stateBase: 'tarvo_state_base',
  /** Server mode: a user's pending changes, record by record; the user's id follows. */
  journalPrefix: 'tarvo_journal_',
  /** Server mode: the notices of changes another computer kept out, until dismissed. */
  syncNotices: 'tarvo_sync_notices',
  /** Server mode: signed out here, and the server has not confirmed the end of the session yet. */
  signOutPending: 'tarvo_sign_out_pending',
  /** Where an unreadable local database is kept before anything overwrites it. */
  dbBackup: 'fendral_db_v3_backup',
} as const;

export interface LocalDatabase {
  employees: Employee[];
  events: RechargeEvent[];
}

/** The storage operations this module needs; the browser's localStorage fits. */
export interface KeyValueStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export type StorageProblem = 'unreadable-database' | 'unreadable-database-kept' | 'migration-failed';

export const STORAGE_MESSAGES: Record<StorageProblem, string> = {
  'unreadable-database':
    'Os dados salvos neste navegador não puderam ser lidos. Uma cópia deles foi guardada e o sistema começou com um cadastro vazio. Procure o suporte antes de fazer novos lançamentos.',
  'unreadable-database-kept':
    'Os dados salvos neste navegador não puderam ser lidos, e não houve espaço para guardar uma cópia deles. Eles foram mantidos sem alteração, e o que for lançado agora não será guardado neste navegador. Procure o suporte antes de fazer novos lançamentos.',
  'migration-failed':
    'Não foi possível converter os dados antigos de recargas deste navegador. Eles foram mantidos sem alteração e o sistema começou com um cadastro vazio. Procure o suporte.',
};

function browserStore(): KeyValueStore | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

// Keys whose stored text is the only copy of data that could not be read:
// nothing may overwrite them during this page life.
const keptKeys = new WeakMap<KeyValueStore, Set<string>>();

function isKept(store: KeyValueStore, key: string): boolean {
  return keptKeys.get(store)?.has(key) ?? false;
}

function keepInPlace(store: KeyValueStore, key: string): void {
  const keys = keptKeys.get(store) ?? new Set<string>();
  keys.add(key);
  keptKeys.set(store, keys);
}

export function readKey(key: string, store: KeyValueStore | null = browserStore()): string | null {
  try {
    return store ? store.getItem(key) : null;
  } catch {
    return null;
  }
}

// Writes storage refused, by key, with the value each should have held. They
// are tried again whenever a write succeeds (room was made), and whoever
// shows that data is not being kept follows them.
const refusedWrites = new Map<string, { value: string; store: KeyValueStore | null }>();
const refusalListeners = new Set<() => void>();
let refusalVersion = 0;

function refusalsChanged(): void {
  refusalVersion += 1;
  for (const listener of refusalListeners) listener();
}

/** The keys whose last write storage refused (and no later write made good). */
export function refusedKeys(): string[] {
  return [...refusedWrites.keys()];
}

/** Follows the refused keys; returns the unsubscribe. `version` changes at every change. */
export function onRefusalsChanged(listener: () => void): () => void {
  refusalListeners.add(listener);
  return () => refusalListeners.delete(listener);
}
export const refusalsVersion = () => refusalVersion;

function tryWrite(key: string, value: string, store: KeyValueStore | null): boolean {
  if (!store) return false;
  try {
    store.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

/** Writes a key; a refused write (quota, blocked storage) is noted and tried again later, never thrown. */
export function writeKey(key: string, value: string, store: KeyValueStore | null = browserStore()): boolean {
  if (store && isKept(store, key)) return false;
  if (!tryWrite(key, value, store)) {
    refusedWrites.set(key, { value, store });
    refusalsChanged();
    return false;
  }
  let changed = refusedWrites.delete(key);
  for (const [other, pending] of [...refusedWrites]) {
    if ((pending.store === store || pending.store === null) && tryWrite(other, pending.value, store)) {
      refusedWrites.delete(other);
      changed = true;
    }
  }
  if (changed) refusalsChanged();
  return true;
}

export function removeKey(key: string, store: KeyValueStore | null = browserStore()): void {
  if (refusedWrites.delete(key)) refusalsChanged();
  try {
    store?.removeItem(key);
  } catch {
    /* nothing to undo */
  }
}

// Each problem is told to the user once per page life.
const toldProblems = new Set<StorageProblem>();
export function reportStorageProblem(problem: StorageProblem): void {
  if (toldProblems.has(problem)) return;
  toldProblems.add(problem);
  if (typeof window !== 'undefined' && typeof window.alert === 'function') {
    // Deferred so that a problem found while the frame renders does not block it.
    setTimeout(() => window.alert(STORAGE_MESSAGES[problem]), 0);
  }
}

type KeyedRecord = Pick<Employee, 'cpf' | 'employee' | 'store'> & { id?: unknown };

/** Whether a record names its person: CPF digits, or a name and a store. */
function hasPersonIdentity(record: Partial<KeyedRecord>): boolean {
  return Boolean(cpfDigits(record.cpf as string | undefined)) || (typeof record.employee === 'string' && typeof record.store === 'string');
}

/** Builds the local database from the older one-row-per-month format. Throws on malformed rows. */
export function migrateLegacyRows(rows: LegacyRechargeRow[]): LocalDatabase {
  if (!Array.isArray(rows)) throw new Error('legacy rows are not a list');
  const groups = new Map<string, LegacyRechargeRow[]>();
  for (const row of rows) {
    // The older rows always named their person; one that does not means the list is not what it seems.
    if (!hasPersonIdentity(row)) throw new Error('row without CPF, name or store');
    const key = employeeKey(row);
    const group = groups.get(key);
    if (group) group.push(row);
    else groups.set(key, [row]);
  }
  const employees: Employee[] = [];
  const events: RechargeEvent[] = [];
  for (const group of groups.values()) {
    const continued = new Set(group.map((r) => r.sourceRechargeId).filter((id) => id !== undefined && id !== null));
    const heads = group.filter((r) => !continued.has(r.id));
    const kept = heads.length ? heads.reduce((best, r) => (r.id > best.id ? r : best)) : group[0];
    const { sourceRechargeId: _s, periodCompletionId: _p, completedDate: _c, ...rest } = kept;
    employees.push({ ...(rest as Employee), status: 'Próximo' });
    const months = new Set<string>();
    for (const row of group) {
      if (!row.completedDate) continue;
      const period = row.completedDate.slice(0, 7);
      if (months.has(period)) continue;
      months.add(period);
      events.push({
        id: row.id,
        employeeId: kept.id,
        period,
        scheduledDate: row.rechargeDate as string,
        completedDate: row.completedDate,
      });
    }
  }
  return { employees, events };
}

export interface LoadedDatabase {
  db: LocalDatabase;
  problem?: StorageProblem;
  /** The stored text holds exactly this database: writing it back would change nothing. */
  asStored?: boolean;
}

function isDatabase(value: unknown): value is LocalDatabase {
  if (!value || typeof value !== 'object') return false;
  const v = value as Record<string, unknown>;
  return Array.isArray(v.employees) && (v.events === undefined || Array.isArray(v.events));
}

/**
 * Reads the local database, migrating the older rows once when there is none.
 * An unreadable database is copied to a backup key before the caller's
 * write-through replaces it; when no copy can be written the original stays
 * and no later write replaces it. The problem is returned so the user is told.
 */
export function loadLocalDb(store: KeyValueStore | null = browserStore()): LoadedDatabase {
  const empty = (): LocalDatabase => ({ employees: [], events: [] });
  const text = readKey(KEYS.db, store);
  if (text) {
    try {
      const parsed: unknown = JSON.parse(text);
      if (isDatabase(parsed)) {
        const asStored = Array.isArray(parsed.events) && Object.keys(parsed).length === 2;
        return { db: { ...parsed, events: parsed.events ?? [] }, asStored };
      }
    } catch {
      /* handled below */
    }
    if (keepBackup(text, store)) return { db: empty(), problem: 'unreadable-database' };
    // Without a copy the original is the only one: it stays where it is.
    if (store) keepInPlace(store, KEYS.db);
    return { db: empty(), problem: 'unreadable-database-kept' };
  }
  const legacy = readKey(KEYS.legacyRows, store);
  try {
    const rows = legacy ? (JSON.parse(legacy) as LegacyRechargeRow[]) : [];
    const db = migrateLegacyRows(rows);
    writeKey(KEYS.db, JSON.stringify(db), store);
    return { db };
  } catch {
    // The older rows stay untouched under their own key.
    return { db: empty(), problem: 'migration-failed' };
  }
}

/** Copies the unreadable text to a backup key; false when the copy could not be written. */
function keepBackup(text: string, store: KeyValueStore | null): boolean {
  const existing = readKey(KEYS.dbBackup, store);
  if (existing === text) return true;
  const key = existing ? `${KEYS.dbBackup}_${Date.now()}` : KEYS.dbBackup;
  const ok = writeKey(key, text, store) && readKey(key, store) === text;
  // The backup is no data of the page's: a refused one is reported by the caller, not kept for later.
  if (refusedWrites.delete(key)) refusalsChanged();
  return ok;
}

/** Union of name lists (the store list is kept twice), first list's order first. */
export function unionStores(...lists: unknown[]): string[] {
  const out: string[] = [];
  for (const list of lists) {
    if (!Array.isArray(list)) continue;
    for (const name of list) if (typeof name === 'string' && !out.includes(name)) out.push(name);
  }
  return out;
}

function parsedKey(key: string, store: KeyValueStore | null): unknown {
  const text = readKey(key, store);
  if (!text) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

/**
 * Every slice as storage holds it: the local database's (read and migrated
 * as `loadLocalDb` does), and for the others the value under the slice's
 * keys (their union when there are several), else the empty slice.
 * `asStored` names the keys whose text already holds what would be written
 * back, so the start need not rewrite them.
 */
export function readSlices(store: KeyValueStore | null = browserStore()): { slices: StateSlices; problem?: StorageProblem; asStored: Set<string> } {
  const loaded = loadLocalDb(store);
  const db = loaded.db as unknown as Record<string, unknown>;
  const asStored = new Set<string>(loaded.asStored ? [KEYS.db] : []);
  const slices = Object.fromEntries(SLICES.map((slice) => {
    if (slice.storage[0] === KEYS.db) return [slice.name, db[slice.name]];
    const values = slice.storage.map((key) => parsedKey(key, store));
    if (slice.kind === 'map') {
      const value = values[0];
      const fits = !!value && typeof value === 'object' && !Array.isArray(value);
      if (fits) asStored.add(slice.storage[0]);
      return [slice.name, fits ? value : slice.empty()];
    }
    if (values.length > 1) {
      const union = unionStores(...values);
      slice.storage.forEach((key, i) => {
        const value = values[i];
        if (Array.isArray(value) && value.length === union.length && value.every((name, j) => name === union[j])) asStored.add(key);
      });
      return [slice.name, union];
    }
    if (Array.isArray(values[0])) asStored.add(slice.storage[0]);
    return [slice.name, Array.isArray(values[0]) ? values[0] : slice.empty()];
  })) as StateSlices;
  return { slices, problem: loaded.problem, asStored };
}

export function writeJson(key: string, value: unknown, store: KeyValueStore | null = browserStore()): void {
  writeKey(key, JSON.stringify(value), store);
}

/** The default credit delay for new employees ("fendral_advance", 3 when absent). */
export function readDefaultAdvance(store: KeyValueStore | null = browserStore()): number {
  const n = Number(readKey(KEYS.advance, store));
  return [2, 3, 4, 5].includes(n) ? n : 3;
}
