// The sync engine alone, with a server, a journal and a storage of its own.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { JOURNAL_REFUSED, SAVE_DELAY_MS, createSyncEngine, type SyncEnvironment, type SyncNoticeItem } from './syncEngine';
import { StateRequestError, buildDocument, slicesFromDocument, type StateSlices } from './stateSync';
import { emptySlices } from './testSupport';
import type { Employee } from '../../shared/domain/records';

const ana = { id: 1, employee: 'Ana Souza', role: 'Caixa' };
// A complete document, as the server keeps one.
const seed = () => buildDocument({ ...emptySlices(), employees: [ana as Employee], stores: ['Centro'] }, 3, 3);

interface FakeServer {
  doc: Record<string, unknown>;
  putsUntilDown?: number;
  /** Refuses a save that changes this list, as the server does for an operator. */
  forbidden?: string;
}

/** A page life of `user`: the engine, the frame's slices, browser storage and the server. */
function pageLife(server: FakeServer, storage: Map<string, string>, user = 1, initial?: StateSlices) {
  let frame: StateSlices = initial ?? slicesFromDocument(JSON.parse(storage.get('slices') ?? JSON.stringify(seed()))).slices;
  const env: SyncEnvironment = {
    load: async () => structuredClone(server.doc),
    revision: async () => server.doc.revision as number,
    save: async (doc) => {
      if (server.putsUntilDown !== undefined && server.putsUntilDown-- <= 0) throw new TypeError('Failed to fetch');
      if (doc.revision !== server.doc.revision) throw new StateRequestError('Revisão desatualizada.', 409);
      if (server.forbidden && JSON.stringify(doc[server.forbidden]) !== JSON.stringify(server.doc[server.forbidden])) {
        throw new StateRequestError(`Seu usuário não tem permissão para alterar ${server.forbidden}.`, 403);
      }
      server.doc = { ...structuredClone(doc), revision: (server.doc.revision as number) + 1 };
      return { revision: server.doc.revision as number };
    },
    advanceDays: () => 3,
    apply: (next) => {
      frame = next;
      engine.changed(next);
    },
    persist: (next) => void storage.set('slices', JSON.stringify(buildDocument(next, 0, 3))),
    journal: {
      read: (owner) => (storage.has(`journal${owner}`) ? JSON.parse(storage.get(`journal${owner}`) as string) : null),
      write: (owner, entries) => {
        if (storage.get('full') === 'yes') return false;
        if (entries.length) storage.set(`journal${owner}`, JSON.stringify(entries));
        else storage.delete(`journal${owner}`);
        return true;
      },
    },
    noticeStore: {
      read: () => JSON.parse(storage.get('notices') ?? '[]') as SyncNoticeItem[],
      add: (text, shown) => {
        const list = [...shown, { id: shown.length + 1, text }];
        storage.set('notices', JSON.stringify(list));
        return list;
      },
      dismiss: (id, shown) => {
        const list = shown.filter((n) => n.id !== id);
        storage.set('notices', JSON.stringify(list));
        return list;
      },
    },
  };
  const engine = createSyncEngine(env, frame);
  engine.setUser(user);
  engine.start();
  const edit = (change: (s: StateSlices) => Partial<StateSlices>) => {
    frame = { ...frame, ...change(frame) };
    engine.changed(frame);
  };
  return { engine, edit, frame: () => frame };
}

describe('sync engine', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it('writes every edit to the journal at once, record by record, and empties it once saved', async () => {
    const server: FakeServer = { doc: seed() };
    const storage = new Map<string, string>();
    const a = pageLife(server, storage);
    await vi.advanceTimersByTimeAsync(0);
    a.edit((s) => ({ employees: [{ ...s.employees[0], role: 'Gerente' }] }));
    a.edit(() => ({ positions: ['Caixa'] }));
    // Both edits, before any timer ran: a crash now loses neither.
    expect(JSON.parse(storage.get('journal1') as string)).toEqual([
      { list: 'employees', key: 'id:1', value: { ...ana, role: 'Gerente' }, from: ana },
      { list: 'positions', key: 'Caixa', value: 'Caixa' },
    ]);
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(server.doc).toMatchObject({ revision: 4, positions: ['Caixa'] });
    expect(storage.has('journal1')).toBe(false);
  });

  it('after a refused save the journal holds only this computer\'s changes over the server\'s document', async () => {
    const server: FakeServer = { doc: seed() };
    const storage = new Map<string, string>();
    const a = pageLife(server, storage);
    await vi.advanceTimersByTimeAsync(0);
    // Another computer adds a store; this one adds a position, its save is refused, and the server goes away after the merge.
    server.doc = { ...server.doc, revision: 4, stores: ['Centro', 'Norte'] };
    server.putsUntilDown = 1;
    a.edit(() => ({ positions: ['Caixa'] }));
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(a.engine.getStatus().saveError).toBe('Failed to fetch');
    expect(JSON.parse(storage.get('journal1') as string)).toEqual([{ list: 'positions', key: 'Caixa', value: 'Caixa' }]);
    // The next page life, with the server back, sends it and reverts nothing of the other computer's.
    a.engine.stop();
    server.putsUntilDown = undefined;
    pageLife(server, storage);
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(server.doc).toMatchObject({ revision: 5, stores: ['Centro', 'Norte'], positions: ['Caixa'] });
  });

  it('a new page life merges what the last one left over the server\'s document, keeping the other computer\'s edit', async () => {
    const server: FakeServer = { doc: seed() };
    const storage = new Map<string, string>();
    storage.set('journal1', JSON.stringify([{ list: 'positions', key: 'Caixa', value: 'Caixa' }]));
    server.doc = { ...server.doc, revision: 5, stores: ['Centro', 'Norte'] };
    const b = pageLife(server, storage);
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(server.doc).toMatchObject({ revision: 6, stores: ['Centro', 'Norte'], positions: ['Caixa'] });
    expect(storage.has('journal1')).toBe(false);
    expect(b.engine.hasUnsavedChanges()).toBe(false);
  });

  it('keeps another user\'s pending changes aside: not shown, not sent, kept until that user is back', async () => {
    const server: FakeServer = { doc: seed() };
    const storage = new Map<string, string>();
    const edited = { ...ana, role: 'Gerente' };
    storage.set('journal1', JSON.stringify([{ list: 'employees', key: 'id:1', value: edited, from: ana }]));
    storage.set('slices', JSON.stringify(buildDocument({ ...emptySlices(), employees: [edited as Employee] }, 0, 3)));
    const operator = pageLife(server, storage, 2);
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(operator.frame().employees).toEqual([ana]);
    operator.edit(() => ({ positions: ['Caixa'] }));
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(server.doc).toMatchObject({ revision: 4, positions: ['Caixa'], employees: [ana] });
    expect(storage.has('journal1')).toBe(true);
    operator.engine.stop();
    pageLife(server, storage, 1);
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(server.doc).toMatchObject({ revision: 5, positions: ['Caixa'], employees: [edited] });
  });

  it('a forbidden save sends every allowed change and undoes and names only the refused one', async () => {
    const server: FakeServer = { doc: seed(), forbidden: 'employees' };
    const storage = new Map<string, string>();
    const a = pageLife(server, storage);
    await vi.advanceTimersByTimeAsync(0);
    a.edit((s) => ({ employees: [{ ...s.employees[0], role: 'Gerente' }], positions: ['Caixa'] }));
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(server.doc).toMatchObject({ revision: 4, positions: ['Caixa'], employees: [ana] });
    expect(a.frame().employees).toEqual([ana]);
    expect(a.engine.getStatus()).toMatchObject({ saveError: '', notices: [{ text: expect.stringContaining('cadastro de Ana Souza') }] });
    expect(a.engine.getStatus().notices[0].text).toContain('não tem permissão para alterar employees');
    expect(storage.has('journal1')).toBe(false);
    // Nothing is tried again on its own.
    const revision = server.doc.revision;
    await vi.advanceTimersByTimeAsync(60_000);
    expect(server.doc.revision).toBe(revision);
  });

  it('a revision check brings another computer\'s save in as a refused save would, and saves only what is left', async () => {
    const server: FakeServer = { doc: seed() };
    const a = pageLife(server, new Map());
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    await a.engine.check(); // nothing newer: nothing changes
    expect(a.frame().positions).toEqual([]);
    server.doc = { ...server.doc, revision: 4, positions: ['Repositor'], employees: [{ ...ana, role: 'Fiscal' }] };
    a.edit((s) => ({ employees: [{ ...s.employees[0], role: 'Gerente' }] }));
    await a.engine.check();
    expect(a.frame()).toMatchObject({ positions: ['Repositor'], employees: [{ role: 'Fiscal' }] });
    expect(a.engine.getStatus().notices.map((n) => n.text)).toEqual([expect.stringContaining('cadastro de Ana Souza')]);
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS * 2);
    expect(server.doc.revision).toBe(4);
  });

  it('reports a journal that storage refuses until a write succeeds again', async () => {
    const server: FakeServer = { doc: seed(), putsUntilDown: 0 };
    const storage = new Map<string, string>();
    const a = pageLife(server, storage);
    await vi.advanceTimersByTimeAsync(0);
    storage.set('full', 'yes');
    a.edit(() => ({ positions: ['Caixa'] }));
    expect(a.engine.getStatus().journalError).toBe(JOURNAL_REFUSED);
    storage.delete('full');
    a.edit(() => ({ positions: ['Caixa', 'Gerente'] }));
    expect(a.engine.getStatus().journalError).toBe('');
    expect(JSON.parse(storage.get('journal1') as string)).toHaveLength(2);
  });

  it('keeps every notice until it is dismissed, also in the next page life', async () => {
    const server: FakeServer = { doc: seed() };
    const storage = new Map<string, string>();
    const a = pageLife(server, storage);
    await vi.advanceTimersByTimeAsync(0);
    for (const role of ['Fiscal', 'Gerente']) {
      server.doc = { ...server.doc, revision: (server.doc.revision as number) + 1, employees: [{ ...ana, role: `${role} (outro)` }] };
      a.edit((s) => ({ employees: [{ ...s.employees[0], role }] }));
      await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    }
    expect(a.engine.getStatus().notices).toHaveLength(2);
    a.engine.stop();
    const next = pageLife(server, storage);
    expect(next.engine.getStatus().notices.map((n) => n.text)).toEqual([
      expect.stringContaining('cadastro de Ana Souza'), expect.stringContaining('cadastro de Ana Souza'),
    ]);
    next.engine.dismissNotice(next.engine.getStatus().notices[0].id);
    expect(pageLife(server, storage).engine.getStatus().notices).toHaveLength(1);
  });

  it('asks before leaving only while changes are not on the server', async () => {
    const server: FakeServer = { doc: seed() };
    const a = pageLife(server, new Map());
    await vi.advanceTimersByTimeAsync(0);
    // Right after opening the save timer runs, but nothing changed.
    expect(a.engine.leaving()).toBe(false);
    a.edit(() => ({ positions: ['Caixa'] }));
    expect(a.engine.hasUnsavedChanges()).toBe(true);
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(a.engine.leaving()).toBe(false);
  });

  it('sends nothing once signed out, and picks the pending save up after a new sign-in', async () => {
    const server: FakeServer = { doc: seed() };
    const a = pageLife(server, new Map());
    await vi.advanceTimersByTimeAsync(0);
    a.edit(() => ({ positions: ['Caixa'] }));
    a.engine.setUser(null);
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS * 3);
    expect(server.doc.revision).toBe(3);
    a.engine.setUser(1);
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(server.doc).toMatchObject({ revision: 4, positions: ['Caixa'] });
  });
});
