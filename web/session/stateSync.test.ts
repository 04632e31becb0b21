// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../bridge/runMode.ts', () => ({ isDesktop: () => false, usesServer: () => true }));

import { buildDocument, slicesFromDocument, type StateSlices } from './stateSync';
import { SAVE_DELAY_MS, useStateSync } from './useStateSync';

const emptySlices = (): StateSlices => ({
  employees: [], events: [], occurrences: [], stores: [], positions: [], unregisteredReasons: [],
  financialEntries: [], taxEntries: [], companyCnpjs: {},
});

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
});

describe('save queue', () => {
  type Call = { method: string; body?: string };
  let calls: Call[];
  let answers: Array<() => Response>;

  beforeEach(() => {
    vi.useFakeTimers();
    calls = [];
    answers = [];
    vi.stubGlobal('fetch', vi.fn(async (_path: string, init: RequestInit = {}) => {
      const method = init.method ?? 'GET';
      calls.push({ method, body: init.body as string | undefined });
      if (method === 'GET') return new Response(JSON.stringify({ revision: 3, employees: [], events: [], occurrences: [], stores: [], positions: [], unregisteredReasons: [], settings: {} }), { status: 200 });
      const next = answers.shift();
      return next ? next() : new Response(JSON.stringify({ revision: 99 }), { status: 200 });
    }));
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  const puts = () => calls.filter((c) => c.method === 'PUT').map((c) => JSON.parse(c.body as string));

  async function mountLoaded() {
    const apply = vi.fn();
    const hook = renderHook(({ slices }) => useStateSync(true, slices, apply), { initialProps: { slices: emptySlices() } });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(hook.result.current.stateLoaded).toBe(true);
    return hook;
  }

  it('saves once after the load, then once per burst of changes, with the revision returned last', async () => {
    const hook = await mountLoaded();
    await act(async () => void (await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS)));
    expect(puts().map((d) => d.revision)).toEqual([3]);

    hook.rerender({ slices: { ...emptySlices(), positions: ['Caixa'] } });
    await act(async () => void (await vi.advanceTimersByTimeAsync(500)));
    hook.rerender({ slices: { ...emptySlices(), positions: ['Caixa', 'Gerente'] } });
    await act(async () => void (await vi.advanceTimersByTimeAsync(600)));
    expect(puts()).toHaveLength(1);
    await act(async () => void (await vi.advanceTimersByTimeAsync(100)));
    expect(puts()).toHaveLength(2);
    expect(puts()[1]).toMatchObject({ revision: 99, positions: ['Caixa', 'Gerente'] });
  });

  it('shows a refused save and repeats the same revision until one succeeds', async () => {
    const hook = await mountLoaded();
    answers.push(() => new Response(JSON.stringify({ error: 'Outro usuário salvou antes.' }), { status: 409 }));
    await act(async () => void (await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS)));
    expect(hook.result.current.saveError).toBe('Outro usuário salvou antes.');

    answers.push(() => new Response('{}', { status: 200 }));
    hook.rerender({ slices: { ...emptySlices(), stores: ['A'] } });
    await act(async () => void (await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS)));
    expect(puts().map((d) => d.revision)).toEqual([3, 3]);
    expect(hook.result.current.saveError).toBe('');

    // A 2xx answer without a revision keeps the one that was sent.
    hook.rerender({ slices: { ...emptySlices(), stores: ['B'] } });
    await act(async () => void (await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS)));
    expect(puts().map((d) => d.revision)).toEqual([3, 3, 3]);
  });

  it('shows the status when a refused save carries no error text', async () => {
    const hook = await mountLoaded();
    answers.push(() => new Response('<html>', { status: 502 }));
    await act(async () => void (await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS)));
    expect(hook.result.current.saveError).toBe('D1 respondeu 502');
  });
});
