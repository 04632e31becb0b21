// @vitest-environment jsdom
// A sign-out the server never received must not leave the session alive.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../bridge/runMode.ts', () => ({ isDesktop: () => false, usesServer: () => true }));

import { SIGN_OUT_RETRY_MS, fetchSessionUser, logout, signOutPending } from './session';
import { login } from './login';

describe('sign-out while the server is unreachable', () => {
  let reachable: boolean;
  let calls: string[];
  beforeEach(() => {
    vi.useFakeTimers();
    localStorage.clear();
    reachable = false;
    calls = [];
    vi.stubGlobal('fetch', vi.fn(async (path: string) => {
      if (!reachable) throw new TypeError('Failed to fetch');
      calls.push(path);
      const body = path === '/api/auth/session' ? { user: { id: 1, username: 'ana', role: 'admin' } } : { ok: true };
      return new Response(JSON.stringify(body), { status: 200, headers: { 'Content-Type': 'application/json' } });
    }));
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it('stays signed out across starts, ends the session when the server is back, and only then forgets it', async () => {
    await expect(logout()).rejects.toThrow('Não foi possível conectar ao servidor');
    expect(signOutPending()).toBe(true);
    // A start while the server is still away: nobody signed in.
    await expect(fetchSessionUser()).resolves.toBeNull();
    reachable = true;
    // A start once it is back: the sign-out goes first and the old session is not taken up.
    await expect(fetchSessionUser()).resolves.toBeNull();
    expect(calls).toEqual(['/api/auth/logout']);
    expect(signOutPending()).toBe(false);
    await expect(fetchSessionUser()).resolves.toMatchObject({ username: 'ana' });
  });

  it('sends the sign-out again on its own while the page stays open', async () => {
    await expect(logout()).rejects.toThrow();
    reachable = true;
    await vi.advanceTimersByTimeAsync(SIGN_OUT_RETRY_MS);
    expect(calls).toEqual(['/api/auth/logout']);
    expect(signOutPending()).toBe(false);
  });

  it('a new sign-in ends the earlier session first', async () => {
    await expect(logout()).rejects.toThrow();
    reachable = true;
    await login('ana', 'segredo', false);
    expect(calls).toEqual(['/api/auth/logout', '/api/auth/login']);
    expect(signOutPending()).toBe(false);
  });
});
