// The two AI helpers against the API server's test double.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startDouble, WARNING_REASON, type RunningDouble } from '../../tests/api-double/server.mjs';
import { AI_NEEDS_SERVER, improveText, suggestWarningReason } from './aiText';

let double: RunningDouble;
let cookie = '';
const realFetch = globalThis.fetch;

beforeAll(async () => {
  double = await startDouble({ host: '127.0.0.1' });
});
afterAll(() => double?.close());

beforeEach(async () => {
  double.control.reset();
  const login = await realFetch(`${double.url}/api/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ username: 'admin', password: 'admin123' }),
  });
  cookie = (login.headers.get('set-cookie') ?? '').split(';')[0];
  // The page's requests go to its own origin with the session cookie.
  vi.stubGlobal('fetch', (path: string, init: RequestInit = {}) =>
    realFetch(`${double.url}${path}`, { ...init, headers: { ...(init.headers as Record<string, string>), cookie } }),
  );
  return () => vi.unstubAllGlobals();
});

const sent = () => double.control.log().filter((r) => r.path.startsWith('/api/') && r.path !== '/api/auth/login');

// Real HTTP round trips to the double.
const SLOW = { timeout: 30_000 };

describe('improveText', SLOW, () => {
  it('sends the trimmed text with its context and answers the text as returned', async () => {
    expect(await improveText('  reembolso   de material ', 'receipt_reference')).toEqual({ ok: true, text: 'Reembolso de material.' });
    const [request] = sent();
    expect(request).toMatchObject({ method: 'POST', path: '/api/improve-text' });
    expect(request.headers['content-type']).toBe('application/json');
    expect(JSON.parse(request.body)).toEqual({ text: 'reembolso   de material', context: 'receipt_reference' });
  });

  it.each([
    ['a server error shows its own text', { mode: 'fail', status: 503, error: 'Serviço de IA indisponível.' }, 'Serviço de IA indisponível.'],
    ['an answer without JSON gets the fixed sentence', { mode: 'html500' }, 'Não foi possível melhorar o texto.'],
    ['an answer without a text gets the fixed sentence', { mode: 'no-content-type' }, 'Não foi possível melhorar o texto.'],
  ])('%s', async (_case, rule, message) => {
    double.control.switch({ path: '/api/improve-text', ...rule } as never);
    expect(await improveText('vale transporte', 'warning_reason')).toEqual({ ok: false, message });
  });

  it('refuses a text of fewer than 2 characters without calling the server', async () => {
    expect(improveText(' a ', 'receipt_reference')).toBeNull();
    expect(sent()).toEqual([]);
  });

  it('without a session the server refuses, and its sentence is shown', async () => {
    cookie = '';
    const outcome = await improveText('vale', 'receipt_reference');
    expect(outcome).toMatchObject({ ok: false, message: expect.stringMatching(/\S/) });
  });

  it('a network failure shows the Portuguese fallback, not the browser\'s text', async () => {
    vi.stubGlobal('fetch', () => Promise.reject(new TypeError('fetch failed')));
    expect(await improveText('vale', 'receipt_reference')).toEqual({ ok: false, message: 'Não foi possível melhorar o texto com IA agora.' });
  });
});

describe('suggestWarningReason', SLOW, () => {
  it('sends the description with the gender and leads the answer with the reference', async () => {
    const outcome = await suggestWarningReason('  chegou atrasado três vezes ', 'Feminino');
    expect(outcome).toEqual({ ok: true, text: `a colaboradora mencionada ${WARNING_REASON.charAt(0).toLowerCase()}${WARNING_REASON.slice(1)}` });
    expect(JSON.parse(sent()[0].body)).toEqual({ description: 'chegou atrasado três vezes', gender: 'Feminino' });
  });

  it('leaves the gender out when the person has none', async () => {
    await suggestWarningReason('saiu sem avisar', '');
    expect(JSON.parse(sent()[0].body)).toEqual({ description: 'saiu sem avisar' });
  });

  it('refuses a description of 4 characters and reports failures with their sentences', async () => {
    expect(suggestWarningReason('abcd', 'Masculino')).toBeNull();
    expect(sent()).toEqual([]);
    double.control.switch({ path: '/api/warning-reason', mode: 'html500' });
    expect(await suggestWarningReason('faltou ao trabalho', 'Masculino')).toEqual({ ok: false, message: 'Não foi possível gerar o texto.' });
    vi.stubGlobal('fetch', () => Promise.reject(new TypeError('fetch failed')));
    expect(await suggestWarningReason('faltou ao trabalho', 'Masculino')).toEqual({ ok: false, message: 'Não foi possível gerar o texto com IA.' });
  });
});

describe('in local mode', () => {
  it.each([
    ['improving a text', () => improveText('texto do recibo', 'receipt_reference')],
    ['suggesting a warning reason', () => suggestWarningReason('faltou ao trabalho', 'Masculino')],
  ])('%s says the server is needed and sends nothing', async (_case, call) => {
    vi.stubGlobal('location', { hostname: 'localhost' });
    expect(await call()).toEqual({ ok: false, message: AI_NEEDS_SERVER });
    expect(AI_NEEDS_SERVER).toContain('precisam do servidor');
    expect(sent()).toEqual([]);
  });
});
