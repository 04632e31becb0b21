import { afterEach, describe, expect, it, vi } from 'vitest';
import { apiFetch, apiJson, type ApiResponse } from './apiFetch.ts';
import { isDesktop, usesServer } from './runMode.ts';

const API_UNAVAILABLE = 'A API do sistema ainda não está disponível nesta versão. Atualize a página com Ctrl+F5.';
const INVALID_FORMAT = 'O servidor respondeu em um formato inválido. Atualize a página e tente novamente.';
const OPERATION_FAILED = 'Não foi possível concluir a operação.';

function inBrowser(hostname = 'rh.example.com') {
  const fetchMock = vi.fn(async (_input: RequestInfo | URL, _init?: RequestInit) => new Response('{}', {
    headers: { 'Content-Type': 'application/json' },
  }));
  vi.stubGlobal('location', { hostname });
  vi.stubGlobal('fetch', fetchMock);
  return fetchMock;
}

function inDesktop(answer: ApiResponse | (() => Promise<unknown>)) {
  const invoke = vi.fn(async (_command: string, _args?: Record<string, unknown>) =>
    typeof answer === 'function' ? answer() : answer);
  const fetchMock = vi.fn();
  vi.stubGlobal('location', { hostname: 'localhost' });
  vi.stubGlobal('fetch', fetchMock);
  vi.stubGlobal('__TARVO_DESKTOP__', true);
  vi.stubGlobal('__TARVO_IPC__', { invoke });
  return { invoke, fetchMock };
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('run mode', () => {
  it.each([
    ['localhost', false],
    ['127.0.0.1', false],
    ['[::1]', false],
    ['127.0.0.2', true],
    ['rh.example.com', true],
    ['localhost.example.com', true],
  ])('a browser page on %s uses the server: %s', (hostname, expected) => {
    vi.stubGlobal('location', { hostname });
    expect(isDesktop()).toBe(false);
    expect(usesServer()).toBe(expected);
  });

  it('the desktop shell always uses the server, whatever the page host', () => {
    vi.stubGlobal('location', { hostname: 'localhost' });
    vi.stubGlobal('__TARVO_DESKTOP__', true);
    expect(isDesktop()).toBe(true);
    expect(usesServer()).toBe(true);
  });
});

describe('apiFetch path check', () => {
  const invalid = ['api/users', '/apix/users', '/api', '/api/../admin', '/api/users/..', '/api/a..b', 'https://evil.example/api/x', ''];

  it.each(invalid)('browser: %j is refused and nothing is sent', async (path) => {
    const fetchMock = inBrowser();
    await expect(apiFetch(path)).rejects.toThrow(new Error('Endpoint inválido.'));
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it.each(invalid)('desktop: %j is refused and nothing is sent', async (path) => {
    const { invoke } = inDesktop({ status: 200, body: '{}', contentType: 'application/json' });
    await expect(apiFetch(path)).rejects.toThrow(new Error('Endpoint inválido.'));
    expect(invoke).not.toHaveBeenCalled();
  });

  it('accepts a path under /api/ with a query', async () => {
    const fetchMock = inBrowser();
    await apiFetch('/api/users?x=1');
    expect(fetchMock).toHaveBeenCalledOnce();
  });
});

describe('apiFetch in a browser', () => {
  it('fetches the path on the own origin with the options unchanged and same-origin credentials', async () => {
    const fetchMock = inBrowser();
    await apiFetch('/api/state', { method: 'PUT', headers: { 'Content-Type': 'application/json' }, body: '{"a":1}' });
    expect(fetchMock).toHaveBeenCalledWith('/api/state', {
      method: 'PUT',
      headers: { 'Content-Type': 'application/json' },
      body: '{"a":1}',
      credentials: 'same-origin',
    });
  });

  it.each([
    ['Chromium', new TypeError('Failed to fetch')],
    ['Firefox', new TypeError('NetworkError when attempting to fetch resource.')],
  ])('a request that reaches no server (%s) fails with the Portuguese sentence, also through apiJson', async (_browser, failure) => {
    inBrowser().mockRejectedValue(failure);
    await expect(apiFetch('/api/state')).rejects.toHaveProperty('message', 'Não foi possível conectar ao servidor. Verifique sua conexão.');
    await expect(apiJson('/api/users')).rejects.toHaveProperty('message', 'Não foi possível conectar ao servidor. Verifique sua conexão.');
  });

  it('passes a deliberate abort on as it is', async () => {
    const abort = new DOMException('aborted', 'AbortError');
    inBrowser().mockRejectedValue(abort);
    await expect(apiFetch('/api/state')).rejects.toBe(abort);
  });
});

describe('apiFetch in the desktop shell', () => {
  it('forwards path, method and text body through api_request, not the caller\'s headers', async () => {
    const { invoke, fetchMock } = inDesktop({ status: 200, body: '{"ok":true}', contentType: 'application/json' });
    const response = await apiFetch('/api/users', { method: 'POST', headers: { 'Content-Type': 'text/xml' }, body: '{"x":1}' });
    expect(invoke).toHaveBeenCalledWith('api_request', { path: '/api/users', method: 'POST', body: '{"x":1}' });
    expect(fetchMock).not.toHaveBeenCalled();
    expect(response.status).toBe(200);
    expect(response.headers.get('Content-Type')).toBe('application/json');
    expect([...response.headers.keys()]).toEqual(['content-type']);
    expect(await response.json()).toEqual({ ok: true });
  });

  it.each([
    ['no options', undefined, { path: '/api/health', method: 'GET', body: null }],
    ['a body that is not a text', { method: 'PUT', body: new Blob(['x']) }, { path: '/api/health', method: 'PUT', body: null }],
  ])('%s: defaults to GET and no body', async (_label, options, expected) => {
    const { invoke } = inDesktop({ status: 200, body: '{}', contentType: 'application/json' });
    await apiFetch('/api/health', options);
    expect(invoke).toHaveBeenCalledWith('api_request', expected);
  });

  it.each([204, 205, 304])('status %i becomes a response without body', async (status) => {
    inDesktop({ status, body: 'ignored', contentType: 'text/plain' });
    const response = await apiFetch('/api/state');
    expect(response.status).toBe(status);
    expect(response.body).toBeNull();
  });

  it('keeps a non-2xx status as a result', async () => {
    inDesktop({ status: 409, body: '{"error":"Conflito"}', contentType: 'application/json; charset=utf-8' });
    const response = await apiFetch('/api/state', { method: 'PUT', body: '{}' });
    expect(response.status).toBe(409);
    expect(await response.text()).toBe('{"error":"Conflito"}');
  });

  it.each([101, 199, 600, 999])('status %i is a failed request with the read sentence', async (status) => {
    inDesktop({ status, body: '{}', contentType: 'application/json' });
    await expect(apiFetch('/api/state')).rejects.toBe('Não foi possível ler a resposta da API.');
  });

  it('passes the host\'s rejection on as the same plain text', async () => {
    inDesktop(() => Promise.reject('Não foi possível conectar à API. Verifique sua conexão.'));
    await expect(apiFetch('/api/state')).rejects.toBe('Não foi possível conectar à API. Verifique sua conexão.');
  });

  it('apiJson on a 204 answer reports the API as unavailable', async () => {
    inDesktop({ status: 204, body: '', contentType: 'text/plain' });
    await expect(apiJson('/api/state')).rejects.toThrow(API_UNAVAILABLE);
  });
});

describe('apiJson', () => {
  function answering(status: number, body: string, contentType?: string) {
    const fetchMock = inBrowser();
    const headers: Record<string, string> = contentType === undefined ? {} : { 'Content-Type': contentType };
    fetchMock.mockImplementation(async () => {
      const response = new Response(body, { status, headers });
      // A Response built from a text gets text/plain by default; drop it to model a bare answer.
      if (contentType === undefined) response.headers.delete('Content-Type');
      return response;
    });
  }

  // Checked in this order: content type, then JSON, then status.
  it.each([
    ['502 with an HTML page', 502, '<html>Bad gateway</html>', 'text/html', API_UNAVAILABLE],
    ['200 without Content-Type', 200, '{"a":1}', undefined, API_UNAVAILABLE],
    ['JSON type spelled in upper case', 200, '{"a":1}', 'Application/JSON', API_UNAVAILABLE],
    ['500 with a JSON type but broken JSON', 500, '{"error":', 'application/json', INVALID_FORMAT],
    ['200 with a JSON type and an empty body', 200, '', 'application/json', INVALID_FORMAT],
    ['409 with an error text', 409, '{"error":"Revisão desatualizada."}', 'application/json', 'Revisão desatualizada.'],
    ['400 with an empty error', 400, '{"error":""}', 'application/json', OPERATION_FAILED],
    ['400 without error', 400, '{"message":"x"}', 'application/json', OPERATION_FAILED],
    ['500 with a non-text error', 500, '{"error":42}', 'application/json', OPERATION_FAILED],
    ['403 with JSON null', 403, 'null', 'application/json; charset=utf-8', OPERATION_FAILED],
  ])('%s → rejected', async (_label, status, body, contentType, message) => {
    answering(status, body, contentType);
    await expect(apiJson('/api/x')).rejects.toThrow(new Error(message));
  });

  it('resolves a 2xx JSON answer with the parsed value', async () => {
    answering(201, '{"users":[1,2]}', 'application/json; charset=utf-8');
    await expect(apiJson('/api/users')).resolves.toEqual({ users: [1, 2] });
  });

  it('passes the path refusal through before any request', async () => {
    const fetchMock = inBrowser();
    await expect(apiJson('/api/../x')).rejects.toThrow('Endpoint inválido.');
    expect(fetchMock).not.toHaveBeenCalled();
  });
});
