// The sync engine alone, with a server, a journal and a storage of its own.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SAVE_DELAY_MS, createSyncEngine, type SyncEnvironment, type SyncNoticeItem } from './syncEngine';
import { StateRequestError, buildDocument, slicesFromDocument, type StateSlices } from './stateSync';
import { emptySlices } from './testSupport';
import type { Employee } from '../../shared/domain/records';

const ana = { id: 1, employee: 'Ana Souza', role: 'Caixa' };
// A complete document, as the server keeps one.
const seed = () => buildDocument({ ...emptySlices(), employees: [ana as Employee], stores: ['Centro'] }, 3, 3);

/** A page life: the engine, the frame's slices, browser storage and the server. */
function pageLife(server: { doc: Record<string, unknown>; putsUntilDown?: number }, storage: Map<string, string>, initial?: StateSlices) {
  const order: string[] = [];
  let frame: StateSlices = initial ?? slicesFromDocument(JSON.parse(storage.get('slices') ?? JSON.stringify(seed()))).slices;
  const env: SyncEnvironment = {
    load: async () => structuredClone(server.doc),
    save: async (doc) => {
      if (server.putsUntilDown !== undefined && server.putsUntilDown-- <= 0) throw new TypeError('Failed to fetch');
      if (doc.revision !== server.doc.revision) throw new StateRequestError('Revisão desatualizada.', 409);
      server.doc = { ...structuredClone(doc), revision: (server.doc.revision as number) + 1 };
      return { revision: server.doc.revision as number };
    },
    advanceDays: () => 3,
    apply: (next) => {
      frame = next;
      engine.changed(next);
    },
    persist: (next) => {
      order.push('data');
      storage.set('slices', JSON.stringify(buildDocument(next, 0, 3)));
    },
    journal: {
      read: () => (storage.has('base') ? JSON.parse(storage.get('base') as string) : null),
      keep: (base) => {
        order.push('base');
        storage.set('base', JSON.stringify(base));
      },
      clear: () => void storage.delete('base'),
    },
    noticeStore: {
      read: () => JSON.parse(storage.get('notices') ?? '[]') as SyncNoticeItem[],
      write: (list) => void storage.set('notices', JSON.stringify(list)),
    },
  };
  const engine = createSyncEngine(env, frame);
  engine.setSignedIn(true);
  engine.start();
  const edit = (change: (s: StateSlices) => Partial<StateSlices>) => {
    frame = { ...frame, ...change(frame) };
    engine.changed(frame);
  };
  return { engine, edit, order, frame: () => frame };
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

  it('after a refused save writes the merged data to storage before the new base, so a crash then reverts nothing', async () => {
    const server: { doc: Record<string, unknown>; putsUntilDown?: number } = { doc: seed() };
    const storage = new Map<string, string>();
    const a = pageLife(server, storage);
    await vi.advanceTimersByTimeAsync(0);
    // Another computer adds a store; this one adds a position, its save is refused, and the server goes away after the merge.
    server.doc = { ...server.doc, revision: 4, stores: ['Centro', 'Norte'] };
    server.putsUntilDown = 1;
    a.order.length = 0;
    a.edit(() => ({ positions: ['Caixa'] }));
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(a.engine.getStatus().saveError).toBe('Failed to fetch');
    expect(JSON.parse(storage.get('base') as string).revision).toBe(4);
    // Every base written had the data written just before it.
    expect(a.order.join(',')).toMatch(/^(data,base,?)+$/);
    // A page that died right after the merge: storage holds the merged data and the server's base.
    a.engine.stop();
    const stored = slicesFromDocument(JSON.parse(storage.get('slices') as string)).slices;
    expect(stored).toMatchObject({ stores: ['Centro', 'Norte'], positions: ['Caixa'] });
  });

  it('a new page life merges what the last one left over the server\'s document, keeping the other computer\'s edit', async () => {
    const server = { doc: seed() as Record<string, unknown> };
    const storage = new Map<string, string>();
    // The last page life added a position on top of revision 3 and never saved it.
    storage.set('base', JSON.stringify(seed()));
    storage.set('slices', JSON.stringify({ ...seed(), positions: ['Caixa'] }));
    server.doc = { ...server.doc, revision: 5, stores: ['Centro', 'Norte'] };
    const b = pageLife(server, storage);
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(server.doc).toMatchObject({ revision: 6, stores: ['Centro', 'Norte'], positions: ['Caixa'] });
    expect(storage.has('base')).toBe(false);
    expect(b.engine.hasUnsavedChanges()).toBe(false);
  });

  it('keeps every notice until it is dismissed, also in the next page life', async () => {
    const server = { doc: seed() as Record<string, unknown> };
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
    const server = { doc: seed() as Record<string, unknown> };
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
    const server = { doc: seed() as Record<string, unknown> };
    const a = pageLife(server, new Map());
    await vi.advanceTimersByTimeAsync(0);
    a.edit(() => ({ positions: ['Caixa'] }));
    a.engine.setSignedIn(false);
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS * 3);
    expect(server.doc.revision).toBe(3);
    a.engine.setSignedIn(true);
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(server.doc).toMatchObject({ revision: 4, positions: ['Caixa'] });
  });
});
