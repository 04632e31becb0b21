import { describe, expect, it } from 'vitest';
import { employeeKey } from '../shared/domain/employeeKey';
import { KEYS, loadLocalDb, readSlices, refusedKeys, removeKey, writeKey, type KeyValueStore } from './storage';

function memoryStore(initial: Record<string, string> = {}): KeyValueStore & { data: Record<string, string> } {
  const data = { ...initial };
  return {
    data,
    getItem: (k) => (k in data ? data[k] : null),
    setItem: (k, v) => void (data[k] = v),
    removeItem: (k) => void delete data[k],
  };
}

const row = (over: Record<string, unknown>) => ({ employee: 'Ana Souza', store: 'Centro', role: 'Caixa', hiredAt: '2024-01-01', ...over });

describe('migration from the one-row-per-month format', () => {
  it('follows a chain of three rows to the latest and gives one event per completion month', () => {
    const rows = [
      row({ id: 1, cpf: '111.222.333-44', rechargeDate: '2024-01-05', completedDate: '2024-01-04', periodCompletionId: 9 }),
      row({ id: 2, cpf: '111.222.333-44', rechargeDate: '2024-02-05', completedDate: '2024-02-05', sourceRechargeId: 1 }),
      row({ id: 3, cpf: '11122233344', rechargeDate: '2024-03-05', sourceRechargeId: 2, cardType: 'Rodalto' }),
    ];
    const store = memoryStore({ [KEYS.legacyRows]: JSON.stringify(rows) });
    const { db, problem } = loadLocalDb(store);
    expect(problem).toBeUndefined();
    expect(db.employees).toHaveLength(1);
    const [emp] = db.employees;
    expect(emp.id).toBe(3);
    expect(emp.status).toBe('Próximo');
    expect(emp.cardType).toBe('Rodalto');
    expect('sourceRechargeId' in emp || 'completedDate' in emp || 'periodCompletionId' in emp).toBe(false);
    expect(db.events).toEqual([
      { id: 1, employeeId: 3, period: '2024-01', scheduledDate: '2024-01-05', completedDate: '2024-01-04' },
      { id: 2, employeeId: 3, period: '2024-02', scheduledDate: '2024-02-05', completedDate: '2024-02-05' },
    ]);
    expect(JSON.parse(store.data[KEYS.db])).toEqual(db);
    expect(store.data[KEYS.legacyRows]).toBe(JSON.stringify(rows));
  });

  it('keeps the first of two completions in one month', () => {
    const rows = [
      row({ id: 10, cpf: '1', rechargeDate: '2024-05-05', completedDate: '2024-05-03' }),
      row({ id: 11, cpf: '1', rechargeDate: '2024-05-20', completedDate: '2024-05-21' }),
    ];
    const { db } = loadLocalDb(memoryStore({ [KEYS.legacyRows]: JSON.stringify(rows) }));
    expect(db.events.map((e) => e.id)).toEqual([10]);
    expect(db.employees[0].id).toBe(11);
  });

  it('groups rows without CPF digits by trimmed, lower-cased name and store', () => {
    const rows = [
      row({ id: 1, cpf: '', employee: 'Ana Souza', rechargeDate: '2024-01-05' }),
      row({ id: 2, cpf: '...-', employee: '  ana souza ', rechargeDate: '2024-02-05' }),
      row({ id: 3, employee: 'Ana Souza', store: 'Norte', rechargeDate: '2024-02-05' }),
    ];
    const { db } = loadLocalDb(memoryStore({ [KEYS.legacyRows]: JSON.stringify(rows) }));
    expect(db.employees.map((e) => e.id)).toEqual([2, 3]);
  });

  it('does not migrate again once the local database exists', () => {
    const store = memoryStore({ [KEYS.legacyRows]: JSON.stringify([row({ id: 1, cpf: '1' })]) });
    loadLocalDb(store);
    store.data[KEYS.db] = JSON.stringify({ employees: [], events: [] });
    expect(loadLocalDb(store).db.employees).toEqual([]);
  });

  it('reports a failed migration and leaves the older rows alone', () => {
    const store = memoryStore({ [KEYS.legacyRows]: '[{"id": 1}]' });
    const { db, problem } = loadLocalDb(store);
    expect(db).toEqual({ employees: [], events: [] });
    expect(problem).toBe('migration-failed');
    expect(store.data[KEYS.legacyRows]).toBe('[{"id": 1}]');
  });

  it('keeps an unreadable database under a backup key before anything overwrites it', () => {
    const store = memoryStore({ [KEYS.db]: '{"employees": [' });
    const { db, problem } = loadLocalDb(store);
    expect(db.employees).toEqual([]);
    expect(problem).toBe('unreadable-database');
    expect(store.data[KEYS.dbBackup]).toBe('{"employees": [');
  });

  it.each([
    ['the storage is full', () => { throw new DOMException('full', 'QuotaExceededError'); }],
    ['the write is dropped', () => undefined],
  ])('never overwrites an unreadable database whose copy cannot be kept (%s)', (_case, refuse) => {
    const data: Record<string, string> = { [KEYS.db]: '{"employees": [' };
    const full: KeyValueStore = {
      getItem: (k) => data[k] ?? null,
      setItem: (k, v) => (k === KEYS.db ? void (data[k] = v) : refuse()),
      removeItem: (k) => void delete data[k],
    };
    const { db, problem } = loadLocalDb(full);
    expect(db.employees).toEqual([]);
    expect(problem).toBe('unreadable-database-kept');
    // The frame's write-through of the empty register must not replace the only copy.
    expect(writeKey(KEYS.db, JSON.stringify(db), full)).toBe(false);
    expect(data[KEYS.db]).toBe('{"employees": [');
  });
});

describe('person keys', () => {
  it.each([
    [{ id: 1, cpf: '111.222.333-44', employee: 'Ana', store: 'Centro' }, '11122233344'],
    [{ id: 2, cpf: '', employee: ' Ana Souza ', store: 'Centro ' }, 'ana souza|centro'],
    [{ id: 3, cpf: '', employee: 'Ana' }, '#3'],
    [{ id: 4 }, '#4'],
  ])('employeeKey(%j) = %s', (record, key) => expect(employeeKey(record)).toBe(key));
});

describe('stored slices', () => {
  it.each([
    [['A', 'B'], ['B', 'C'], ['A', 'B', 'C']],
    [{ not: 'a list' }, ['B'], ['B']],
    [undefined, ['C'], ['C']],
  ])('store list union of %j and %j', (first, second, out) => {
    const store = memoryStore();
    if (first !== undefined) store.data[KEYS.stores] = JSON.stringify(first);
    store.data[KEYS.taxCompanies] = JSON.stringify(second);
    expect(readSlices(store).slices.stores).toEqual(out);
  });

  it('reads every slice from its keys, and an unfit value as the empty slice', () => {
    const store = memoryStore();
    store.data[KEYS.db] = JSON.stringify({ employees: [{ id: 1, employee: 'Ana' }], events: [{ id: 2, employeeId: 1 }] });
    store.data[KEYS.positions] = JSON.stringify({ not: 'a list' });
    store.data[KEYS.occurrences] = '{broken';
    store.data[KEYS.taxEntries] = JSON.stringify([{ id: 3, period: '2026-01' }]);
    store.data[KEYS.companyCnpjs] = JSON.stringify(['not', 'a map']);
    const { slices, problem, asStored } = readSlices(store);
    expect(problem).toBeUndefined();
    // Only the keys whose text already holds the slice need no write at start.
    expect([...asStored].sort()).toEqual([KEYS.db, KEYS.taxEntries].sort());
    expect(slices).toMatchObject({
      employees: [{ id: 1, employee: 'Ana' }], events: [{ id: 2, employeeId: 1 }], stores: [], positions: [], unregisteredReasons: [],
      occurrences: [], financialEntries: [], taxEntries: [{ id: 3, period: '2026-01' }], companyCnpjs: {},
    });
  });

  it.each([
    ['both store keys hold the list', { db: { employees: [], events: [] }, stores: ['A', 'B'], tax: ['A', 'B'] }, [KEYS.db, KEYS.stores, KEYS.taxCompanies]],
    ['the store keys differ', { db: { employees: [], events: [] }, stores: ['A', 'B'], tax: ['B', 'C'] }, [KEYS.db]],
    ['a database without events', { db: { employees: [] }, stores: ['A'], tax: ['A'] }, [KEYS.stores, KEYS.taxCompanies]],
    ['a database with another field', { db: { employees: [], events: [], extra: 1 }, stores: ['A'], tax: ['A', 'A'] }, [KEYS.stores]],
  ])('knows which keys hold what a write would store: %s', (_case, stored, keys) => {
    const store = memoryStore({
      [KEYS.db]: JSON.stringify(stored.db), [KEYS.stores]: JSON.stringify(stored.stores), [KEYS.taxCompanies]: JSON.stringify(stored.tax),
    });
    expect([...readSlices(store).asStored].sort()).toEqual([...keys].sort());
  });

  it('notes a refused write instead of throwing, and writes it after all once another write succeeds', () => {
    let full = true;
    const data: Record<string, string> = {};
    const store: KeyValueStore = {
      getItem: (k) => data[k] ?? null,
      setItem: (k, v) => {
        if (full) throw new DOMException('full', 'QuotaExceededError');
        data[k] = v;
      },
      removeItem: (k) => void delete data[k],
    };
    expect(writeKey('x', 'y', store)).toBe(false);
    expect(refusedKeys()).toEqual(['x']);
    full = false;
    expect(writeKey('z', '1', store)).toBe(true);
    expect(refusedKeys()).toEqual([]);
    expect(data).toEqual({ x: 'y', z: '1' });
    // Blocked storage (no store at all) refuses every write.
    expect(writeKey('x', 'w', null)).toBe(false);
    expect(refusedKeys()).toEqual(['x']);
    removeKey('x', null);
    expect(refusedKeys()).toEqual([]);
  });
});
