import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  LOCAL_ADMIN,
  fetchNeedsSetup,
  fetchSessionUser,
  logout,
  normalizeModules,
  normalizeStoreAccess,
} from './session.ts';
import { MODULE_IDS } from '../shared/domain/modules.ts';

function serverAnswering(status: number, body: unknown, contentType = 'application/json') {
  const fetchMock = vi.fn(async (_input: RequestInfo | URL, _init?: RequestInit) =>
    new Response(typeof body === 'string' ? body : JSON.stringify(body), { status, headers: { 'Content-Type': contentType } }));
  vi.stubGlobal('location', { hostname: 'rh.example.com' });
  vi.stubGlobal('fetch', fetchMock);
  return fetchMock;
}

function localMode() {
  const fetchMock = vi.fn();
  vi.stubGlobal('location', { hostname: '127.0.0.1' });
  vi.stubGlobal('fetch', fetchMock);
  return fetchMock;
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('normalizeModules', () => {
  it.each<[string, unknown, string[]]>([
    ['a list is taken as it is, unknown ids dropped', ['transit', 'x', 'people'], ['transit', 'people']],
    ['duplicates in a list are kept', ['people', 'people'], ['people', 'people']],
    ['a list keeps untrimmed entries out', [' people', 'finance'], ['finance']],
    ['an empty list stays empty', [], []],
    ['comma text', 'people,transit', ['people', 'transit']],
    ['comma and blank: the blank-led entry is dropped', 'people, finance', ['people']],
    ['missing', undefined, ['people', 'finance', 'transit']],
    ['null', null, ['people', 'finance', 'transit']],
    ['false', false, ['people', 'finance', 'transit']],
    ['0', 0, ['people', 'finance', 'transit']],
    ['empty text', '', ['people', 'finance', 'transit']],
    ['case matters', 'People,FINANCE,administrative', ['administrative']],
    ['a number other than 0 has no module', 7, []],
  ])('%s', (_label, value, expected) => {
    expect(normalizeModules(value)).toEqual(expected);
  });
});

describe('normalizeStoreAccess', () => {
  it.each<[string, unknown, string[]]>([
    ['names with blanks around are trimmed', ' Loja Centro , Loja Norte ', ['Loja Centro', 'Loja Norte']],
    ['"*" among names means all stores', 'Loja Centro,*,Loja Norte', ['*']],
    ['"*" with blanks in a list', ['Loja Centro', ' * '], ['*']],
    ['an empty list stays empty', [], []],
    ['empty entries are dropped', 'Loja Centro,, ,', ['Loja Centro']],
    ['duplicates are kept', ['A', 'A'], ['A', 'A']],
    ['list entries become text', [12, 'B'], ['12', 'B']],
    ['missing', undefined, ['*']],
    ['null', null, ['*']],
    ['false', false, ['*']],
    ['0', 0, ['*']],
    ['empty text', '', ['*']],
  ])('%s', (_label, value, expected) => {
    expect(normalizeStoreAccess(value)).toEqual(expected);
  });
});

describe('fetchSessionUser in server mode', () => {
  it('asks the session endpoint with Accept JSON and the page cookies', async () => {
    const fetchMock = serverAnswering(200, { user: { id: 3, username: 'ana', fullName: 'Ana', role: 'operator', modules: ['people'] } });
    await fetchSessionUser();
    expect(fetchMock).toHaveBeenCalledWith('/api/auth/session', {
      method: 'GET',
      headers: { Accept: 'application/json' },
      credentials: 'same-origin',
    });
  });

  it.each<[string, number, unknown]>([
    ['401', 401, { error: 'Sessão expirada.' }],
    ['500 with a user', 500, { user: { id: 1, username: 'x', role: 'admin' } }],
    ['200 with user null', 200, { user: null }],
    ['200 with user false', 200, { user: false }],
    ['200 without user', 200, {}],
  ])('%s → no user', async (_label, status, body) => {
    serverAnswering(status, body);
    await expect(fetchSessionUser()).resolves.toBeNull();
  });

  it.each<[string, Record<string, unknown>, string]>([
    ['fullName wins', { fullName: 'Ana Souza', full_name: 'A. S.', username: 'ana' }, 'Ana Souza'],
    ['full_name when fullName is empty', { fullName: '', full_name: 'Ana Lima', username: 'ana' }, 'Ana Lima'],
    ['only full_name', { full_name: 'Ana Lima', username: 'ana' }, 'Ana Lima'],
    ['neither: the username', { username: 'ana' }, 'ana'],
  ])('display name: %s', async (_label, fields, fullName) => {
    serverAnswering(200, { user: { id: 5, role: 'operator', ...fields } });
    expect((await fetchSessionUser())?.fullName).toBe(fullName);
  });

  it.each<[string, unknown, unknown, string[]]>([
    ['admin with comma-blank text', 'admin', 'people, finance', ['people', 'administrative']],
    ['admin without modules', 'admin', undefined, ['people', 'finance', 'transit', 'administrative']],
    ['admin that already has it keeps its place', 'admin', ['administrative', 'people'], ['administrative', 'people']],
    ['operator without modules', 'operator', undefined, ['people', 'finance', 'transit']],
    ['operator never gains administrative', 'operator', ['people'], ['people']],
    ['unknown role is kept, no extra module', 'gerente', 'transit', ['transit']],
  ])('modules: %s', async (_label, role, modules, expected) => {
    serverAnswering(200, { user: { id: 1, username: 'u', role, modules } });
    const user = await fetchSessionUser();
    expect(user?.modules).toEqual(expected);
    expect(user?.role).toBe(role);
  });

  it.each<[string, Record<string, unknown>, string[]]>([
    ['storeAccess list', { storeAccess: ['Loja Centro'] }, ['Loja Centro']],
    ['store_access when storeAccess is missing', { store_access: 'Loja Norte, Loja Sul' }, ['Loja Norte', 'Loja Sul']],
    ['store_access when storeAccess is null', { storeAccess: null, store_access: 'Loja Sul' }, ['Loja Sul']],
    ['store_access when storeAccess is empty text', { storeAccess: '', store_access: 'Loja Sul' }, ['Loja Sul']],
    ['an empty storeAccess list wins over store_access', { storeAccess: [], store_access: 'Loja Sul' }, []],
    ['neither: all stores', {}, ['*']],
  ])('stores: %s', async (_label, fields, expected) => {
    serverAnswering(200, { user: { id: 1, username: 'u', role: 'operator', ...fields } });
    expect((await fetchSessionUser())?.storeAccess).toEqual(expected);
  });

  it('builds the whole user from the answer', async () => {
    serverAnswering(200, { user: { id: 9, username: 'op', full_name: 'Operador', role: 'operator', modules: 'people,transit', store_access: 'Loja Centro' } }, 'text/html');
    await expect(fetchSessionUser()).resolves.toEqual({
      id: 9, username: 'op', fullName: 'Operador', role: 'operator', modules: ['people', 'transit'], storeAccess: ['Loja Centro'],
    });
  });

  it('rejects a 2xx answer that is not JSON', async () => {
    serverAnswering(200, '<html></html>', 'text/html');
    await expect(fetchSessionUser()).rejects.toThrow();
  });
});

describe('fetchSessionUser in the desktop shell', () => {
  function host(invoke: () => Promise<unknown>) {
    const spy = vi.fn(invoke);
    vi.stubGlobal('location', { hostname: 'localhost' });
    vi.stubGlobal('__TARVO_DESKTOP__', true);
    vi.stubGlobal('__TARVO_IPC__', { invoke: spy });
    return spy;
  }

  it('asks through api_request and reads the body whatever its content type', async () => {
    const invoke = host(async () => ({ status: 200, body: '{"user":{"id":4,"username":"bia","role":"admin","modules":["people"]}}', contentType: 'text/plain' }));
    expect(await fetchSessionUser()).toMatchObject({ id: 4, fullName: 'bia', modules: ['people', 'administrative'], storeAccess: ['*'] });
    expect(invoke).toHaveBeenCalledWith('api_request', { path: '/api/auth/session', method: 'GET', body: null });
  });

  it('passes the host\'s sentence on as a plain text', async () => {
    host(() => Promise.reject('Não foi possível conectar à API. Verifique sua conexão.'));
    await expect(fetchSessionUser()).rejects.toBe('Não foi possível conectar à API. Verifique sua conexão.');
  });
});

describe('local mode', () => {
  it('signs in the built-in administrator without any request', async () => {
    const fetchMock = localMode();
    const user = await fetchSessionUser();
    expect(user).toEqual({
      id: 0, username: 'local', fullName: __LOCAL_ADMIN_NAME__, role: 'admin',
      modules: ['people', 'finance', 'transit', 'administrative'], storeAccess: ['*'],
    });
    expect(await fetchNeedsSetup()).toBe(false);
    await logout();
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('hands out a fresh user each time, so a caller cannot change the built-in one', async () => {
    localMode();
    const first = await fetchSessionUser();
    first?.modules.pop();
    expect((await fetchSessionUser())?.modules).toEqual([...MODULE_IDS]);
    expect(LOCAL_ADMIN.modules).toEqual(['people', 'finance', 'transit', 'administrative']);
  });
});

describe('server-mode status and logout', () => {
  it('fetchNeedsSetup answers the server\'s needsSetup', async () => {
    const fetchMock = serverAnswering(200, { needsSetup: true });
    await expect(fetchNeedsSetup()).resolves.toBe(true);
    expect(fetchMock.mock.calls[0][0]).toBe('/api/auth/status');
  });

  it('logout posts without body or headers and ignores the answer', async () => {
    const fetchMock = serverAnswering(500, '<html>', 'text/html');
    await expect(logout()).resolves.toBeUndefined();
    expect(fetchMock).toHaveBeenCalledWith('/api/auth/logout', { method: 'POST', credentials: 'same-origin' });
  });
});
