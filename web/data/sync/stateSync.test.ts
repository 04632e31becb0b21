// @vitest-environment jsdom
import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../bridge/runMode.ts', () => ({ isDesktop: () => false, usesServer: () => true }));

import { STATE_DEADLINE_MS, TIMED_OUT, buildDocument, slicesFromDocument, type StateSlices } from './stateSync';
import { useStateSync } from './useStateSync';
import { LOAD_RETRY_MS, SAVE_DELAY_MS, SAVE_RETRY_MS, SESSION_ENDED } from './syncEngine';
import { KEYS } from '../storage';
import type { Employee } from '../../shared/domain/records';
import { emptySlices } from './testSupport';


describe('state document', () => {
  it('loads a document without settings with empty payroll, guides and CNPJs', () => {
    const { revision, slices } = slicesFromDocument({ revision: 4, employees: [], events: [], occurrences: [], stores: ['A'], positions: [], unregisteredReasons: [] });
    expect(revision).toBe(4);
    expect(slices.stores).toEqual(['A']);
    expect(slices.financialEntries).toEqual([]);
    expect(slices.companyCnpjs).toEqual({});
  });

  it('joins the tax companies to the stores and saves them back under both', () => {
    const { slices } = slicesFromDocument({ stores: ['A', 'B'], settings: { taxCompanies: ['B', 'C'] } });
    expect(slices.stores).toEqual(['A', 'B', 'C']);
    const doc = buildDocument(slices, 7, 4);
    expect(doc.stores).toEqual(['A', 'B', 'C']);
    expect(doc.settings.taxCompanies).toEqual(['A', 'B', 'C']);
    expect(doc.settings.advanceDays).toBe(4);
    expect(doc.revision).toBe(7);
  });

  it('sends back fields it does not know, at the top and inside settings', () => {
    const loaded = { revision: 2, employees: [], events: [], occurrences: [], stores: [], positions: [], unregisteredReasons: [], audit: { by: 'x' }, settings: { theme: 'azul' } };
    const doc = buildDocument(slicesFromDocument(loaded).slices, 2, 3, loaded);
    expect(doc.audit).toEqual({ by: 'x' });
    expect(doc.settings.theme).toBe('azul');
  });
});

describe('save queue', () => {
  type Call = { method: string; body?: string; signal?: AbortSignal; keepalive?: boolean };
  let calls: Call[];
  /** The server's document; a PUT must carry its revision, like the real server. */
  let server: Record<string, unknown>;
  /** Answers that replace the server's for the next requests, in order. */
  let forced: Array<(init: RequestInit) => Response | Promise<Response>>;

  // A complete document, as the server keeps one: every list of the slice table, and fields of a later version.
  const seed = () => {
    const doc = buildDocument({ ...emptySlices(), employees: [{ id: 1, employee: 'Ana Souza', role: 'Caixa' } as Employee], stores: ['Centro'] }, 3, 3);
    return { ...doc, futureField: [1, 2], settings: { ...doc.settings, futureSetting: true } };
  };

  beforeEach(() => {
    vi.useFakeTimers();
    localStorage.clear();
    calls = [];
    forced = [];
    server = seed();
    vi.stubGlobal('fetch', vi.fn(async (_path: string, init: RequestInit = {}) => {
      const method = init.method ?? 'GET';
      calls.push({ method, body: init.body as string | undefined, signal: init.signal ?? undefined, keepalive: init.keepalive });
      const next = forced.shift();
      if (next) return next(init);
      if (method === 'GET') return new Response(JSON.stringify(server), { status: 200 });
      const doc = JSON.parse(init.body as string);
      if (doc.revision !== server.revision) return new Response(JSON.stringify({ error: 'Revisão desatualizada.' }), { status: 409 });
      server = { ...doc, revision: (server.revision as number) + 1 };
      return new Response(JSON.stringify({ revision: server.revision }), { status: 200 });
    }));
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => {
    cleanup(); // an earlier test's page must not answer this one's events
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  const USER = 7;
  const journal = () => localStorage.getItem(`${KEYS.journalPrefix}${USER}`);
  const puts = () => calls.filter((c) => c.method === 'PUT').map((c) => JSON.parse(c.body as string));
  const wait = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

  /** Mounts the hook like the frame: `apply` feeds the applied slices back as the next props. */
  async function mount(initial: StateSlices = emptySlices(), authenticated: number | null = USER) {
    let rerender: (slices: StateSlices) => void = () => {};
    const apply = vi.fn((next: StateSlices) => rerender(next));
    const hook = renderHook(({ slices, signedIn }) => useStateSync(true, signedIn, slices, apply), {
      initialProps: { slices: initial, signedIn: authenticated },
    });
    rerender = (slices) => hook.rerender({ slices, signedIn: authenticated });
    await wait(0);
    const edit = (change: (s: StateSlices) => Partial<StateSlices>) => {
      const current = apply.mock.calls.at(-1)?.[0] ?? initial;
      const next = { ...current, ...change(current) };
      apply.mock.calls.push([next]); // the "frame" now holds these
      hook.rerender({ slices: next, signedIn: authenticated });
    };
    return { hook, apply, edit };
  }

  it('does not save on opening; a burst of changes gives one save with the revision returned last', async () => {
    const { hook, edit } = await mount();
    expect(hook.result.current.stateLoaded).toBe(true);
    await wait(SAVE_DELAY_MS * 3);
    expect(puts()).toHaveLength(0);

    edit(() => ({ positions: ['Caixa'] }));
    await wait(500);
    edit(() => ({ positions: ['Caixa', 'Gerente'] }));
    await wait(600);
    expect(puts()).toHaveLength(0);
    await wait(100);
    expect(puts()).toHaveLength(1);
    expect(puts()[0]).toMatchObject({ revision: 3, positions: ['Caixa', 'Gerente'], futureField: [1, 2], settings: { futureSetting: true } });
    edit(() => ({ positions: ['Caixa'] }));
    await wait(SAVE_DELAY_MS);
    expect(puts().map((d) => d.revision)).toEqual([3, 4]);
    expect(journal()).toBeNull();
  });

  it('shows a failed save, keeps the unsaved changes in the journal, and clears both with the next good save', async () => {
    const { hook, edit } = await mount();
    forced.push(() => new Response('<html>', { status: 502 }));
    edit(() => ({ positions: ['Caixa'] }));
    await wait(SAVE_DELAY_MS);
    expect(hook.result.current.saveError).toBe('D1 respondeu 502');
    expect(JSON.parse(journal() as string).entries).toEqual([{ list: 'positions', key: 'Caixa', value: 'Caixa' }]);

    edit(() => ({ positions: ['Caixa', 'Gerente'] }));
    await wait(SAVE_DELAY_MS);
    expect(puts().map((d) => d.revision)).toEqual([3, 3]);
    expect(hook.result.current.saveError).toBe('');
    expect(journal()).toBeNull();
  });

  it('tries a failed save again on its own when nothing else changes', async () => {
    const { hook, edit } = await mount();
    forced.push(() => new Response('', { status: 503 }));
    edit(() => ({ positions: ['Caixa'] }));
    await wait(SAVE_DELAY_MS);
    expect(hook.result.current.saveError).toBe('D1 respondeu 503');
    await wait(SAVE_RETRY_MS);
    expect(puts()).toMatchObject([{ revision: 3 }, { revision: 3, positions: ['Caixa'] }]);
    expect(hook.result.current.saveError).toBe('');
    await wait(SAVE_RETRY_MS * 2);
    expect(puts()).toHaveLength(2);
  });

  it('after a refused revision merges with the server\'s document and saves again with its revision', async () => {
    const { hook, apply, edit } = await mount();
    // Another computer adds a store and renames Ana meanwhile.
    server = { ...server, revision: 4, stores: ['Centro', 'Norte'], employees: [{ id: 1, employee: 'Ana Souza', role: 'Gerente' }] };
    edit((s) => ({ employees: [...s.employees, { id: 2, employee: 'Bruno' } as Employee], positions: ['Caixa'] }));
    await wait(SAVE_DELAY_MS);
    const [stale, merged] = puts();
    expect(stale.revision).toBe(3);
    expect(merged).toMatchObject({
      revision: 4, stores: ['Centro', 'Norte'], positions: ['Caixa'],
      employees: [{ id: 1, employee: 'Ana Souza', role: 'Gerente' }, { id: 2, employee: 'Bruno' }],
    });
    expect(server.revision).toBe(5);
    expect(apply.mock.calls.at(-1)?.[0].stores).toEqual(['Centro', 'Norte']);
    expect(hook.result.current).toMatchObject({ saveError: '', notices: [] });

    // Both change Ana: the server's stays and the user is told.
    server = { ...server, revision: 6, employees: [{ id: 1, employee: 'Ana Souza', role: 'Fiscal' }, { id: 2, employee: 'Bruno' }] };
    edit((s) => ({ employees: [{ ...s.employees[0], role: 'Supervisora' }, s.employees[1]] }));
    await wait(SAVE_DELAY_MS);
    expect(hook.result.current.notices.map((n) => n.text)).toEqual([expect.stringContaining('cadastro de Ana Souza')]);
    expect(apply.mock.calls.at(-1)?.[0].employees[0].role).toBe('Fiscal');
    await wait(SAVE_DELAY_MS * 2);
    expect(puts()).toHaveLength(3); // nothing left to send after the merge
  });

  it('gives up a stalled save after the deadline, shows it, and lets the next one through', async () => {
    const { hook, edit } = await mount();
    forced.push((init) => new Promise<Response>((_resolve, reject) => init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')))));
    edit(() => ({ positions: ['Caixa'] }));
    await wait(SAVE_DELAY_MS + STATE_DEADLINE_MS - 1);
    expect(hook.result.current.saveError).toBe('');
    await wait(1);
    expect(hook.result.current.saveError).toBe(TIMED_OUT);
    expect(calls.find((c) => c.method === 'PUT')?.signal?.aborted).toBe(true);
    edit(() => ({ positions: ['Caixa', 'Gerente'] }));
    await wait(SAVE_DELAY_MS);
    expect(puts()).toHaveLength(2);
    expect(hook.result.current.saveError).toBe('');
  });

  it('on an ended session stops saving, keeps the changes and says so', async () => {
    const { hook, edit } = await mount();
    forced.push(() => new Response(JSON.stringify({ error: 'Sessão expirada.' }), { status: 401 }));
    edit(() => ({ positions: ['Caixa'] }));
    await wait(SAVE_DELAY_MS);
    expect(hook.result.current).toMatchObject({ sessionEnded: true, saveError: SESSION_ENDED });
    edit(() => ({ positions: ['Caixa', 'Gerente'] }));
    await wait(SAVE_DELAY_MS);
    expect(puts()).toHaveLength(1);
    expect(JSON.parse(journal() as string).entries).toHaveLength(2);
  });

  it('merges the changes an earlier version left unsaved (mirror and base) into the loaded document and saves them', async () => {
    const previous = seed();
    localStorage.setItem(KEYS.stateBase, JSON.stringify(previous));
    server = { ...server, revision: 9, stores: ['Centro', 'Sul'] };
    const stored = { ...slicesFromDocument(previous).slices, positions: ['Caixa'] };
    const { apply } = await mount(stored);
    expect(apply.mock.calls[0][0]).toMatchObject({ positions: ['Caixa'], stores: ['Centro', 'Sul'] });
    await wait(SAVE_DELAY_MS);
    expect(puts()).toMatchObject([{ revision: 9, positions: ['Caixa'], stores: ['Centro', 'Sul'] }]);
    expect(localStorage.getItem(KEYS.stateBase)).toBeNull();
  });

  it('blocks on a failed load and tries again with growing waits while signed in', async () => {
    forced.push(() => new Response('', { status: 502 }), () => new Response('', { status: 503 }));
    const { hook } = await mount();
    expect(hook.result.current).toMatchObject({ stateLoaded: false, loadError: 'D1 respondeu 502' });
    await wait(LOAD_RETRY_MS[0]);
    expect(hook.result.current.loadError).toBe('D1 respondeu 503');
    await wait(LOAD_RETRY_MS[1] - 1);
    expect(hook.result.current.stateLoaded).toBe(false);
    await wait(1);
    await wait(0);
    expect(hook.result.current).toMatchObject({ stateLoaded: true, loadError: '' });
    expect(calls.filter((c) => c.method === 'GET')).toHaveLength(3);
  });

  it('asks before leaving only with changes not yet on the server, not right after opening', async () => {
    const { edit } = await mount();
    const leave = () => {
      const event = new Event('beforeunload', { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(leave()).toBe(false); // the save timer of the load is still running
    edit(() => ({ positions: ['Caixa'] }));
    expect(leave()).toBe(true);
    // The pending change went out with the page (a request that outlives it).
    await wait(0);
    expect(calls.filter((c) => c.method === 'PUT').map((c) => c.keepalive)).toEqual([true]);
    await wait(SAVE_DELAY_MS);
    expect(leave()).toBe(false);
  });

  it('flushes a pending change at once and waits for it', async () => {
    const { hook, edit } = await mount();
    edit(() => ({ positions: ['Caixa'] }));
    let saved: boolean | undefined;
    await act(async () => {
      saved = await hook.result.current.flush();
    });
    expect(saved).toBe(true);
    expect(puts()).toHaveLength(1);
    await wait(SAVE_DELAY_MS * 2);
    expect(puts()).toHaveLength(1);
  });
});
