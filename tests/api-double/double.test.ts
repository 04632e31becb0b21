// Checks of the API double itself, where a fault would make other tests lie.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync } from 'node:fs';
import { request as httpRequest } from 'node:http';
import { request as httpsRequest } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { makeThrowawayCert, routeTable, startDouble } from './server.mjs';
import endpoints from './endpoints.json';

interface Answer {
  status: number;
  headers: Record<string, string | string[] | undefined>;
  text: string;
  json: () => any;
}

function call(base: string, method: string, path: string, opts: { body?: unknown; cookie?: string; ca?: Buffer | string; timeoutMs?: number } = {}): Promise<Answer> {
  const url = new URL(path, base);
  const body = opts.body === undefined ? undefined : typeof opts.body === 'string' ? opts.body : JSON.stringify(opts.body);
  const send = url.protocol === 'https:' ? httpsRequest : httpRequest;
  return new Promise((resolve, reject) => {
    const req = send(url, {
      method,
      ca: opts.ca,
      headers: { ...(body === undefined ? {} : { 'Content-Type': 'application/json' }), ...(opts.cookie ? { Cookie: opts.cookie } : {}) },
    }, (res) => {
      const chunks: Buffer[] = [];
      res.on('data', (c: Buffer) => chunks.push(c));
      res.on('end', () => {
        const text = Buffer.concat(chunks).toString('utf8');
        resolve({ status: res.statusCode ?? 0, headers: res.headers, text, json: () => JSON.parse(text) });
      });
      res.on('error', reject);
    });
    req.on('error', reject);
    if (opts.timeoutMs) req.setTimeout(opts.timeoutMs, () => req.destroy(new Error('timeout')));
    req.end(body);
  });
}

function sessionCookie(answer: Answer): string {
  const setCookie = answer.headers['set-cookie'];
  const first = (Array.isArray(setCookie) ? setCookie[0] : setCookie) ?? '';
  return first.split(';')[0];
}

describe('API double over HTTP', () => {
  let double: Awaited<ReturnType<typeof startDouble>>;
  const api = (method: string, path: string, opts?: Parameters<typeof call>[3]) => call(double.url, method, path, opts);
  const signIn = async (username = 'admin', password = 'admin123') =>
    sessionCookie(await api('POST', '/api/auth/login', { body: { username, password } }));

  beforeAll(async () => {
    const site = mkdtempSync(join(tmpdir(), 'double-site-'));
    mkdirSync(join(site, 'assets'));
    writeFileSync(join(site, 'index.html'), '<!doctype html><title>site</title>');
    writeFileSync(join(site, 'assets', 'app.js'), 'console.log(1)');
    double = await startDouble({ staticDir: site });
  });
  afterAll(() => double.close());
  beforeEach(() => double.control.reset());

  // endpoints.json is the copy of the server's endpoint table (a host unit test keeps it equal).
  it('serves every endpoint of the table and refuses another method on its path', async () => {
    const cookie = await signIn();
    for (const { method, path } of endpoints) {
      const answer = await api(method, path, { cookie, body: method === 'POST' || method === 'PUT' ? {} : undefined });
      // A handler may answer 404 itself (no such user); the router's own refusals say so.
      expect(answer.text, `${method} ${path}`).not.toMatch(/Endpoint não encontrado|Método não permitido/);
      expect((await api('DELETE', path, { cookie })).status, `DELETE ${path}`).toBe(405);
    }
    const nowhere = await api('GET', '/api/nowhere');
    expect(nowhere.status).toBe(404);
    expect(nowhere.text).toMatch(/Endpoint não encontrado/);
  });

  it('refuses every signed-in endpoint without a session and answers the others', async () => {
    for (const { method, path, caller } of endpoints) {
      const answer = await api(method, path, { body: method === 'POST' || method === 'PUT' ? {} : undefined });
      // A sign-in with no password answers 401 too, but not for want of a session.
      if (caller === 'signedIn') expect([answer.status, answer.text], `${method} ${path}`).toEqual([401, expect.stringMatching(/Sessão expirada/)]);
      else expect(answer.text, `${method} ${path}`).not.toMatch(/Sessão expirada/);
    }
  });

  it.each([
    ['a table entry without a handler', [...endpoints, { method: 'GET', path: '/api/new', bodyLimit: 1, caller: 'anyone' }], /no handler for GET \/api\/new/],
    ['a table entry of no known caller', [...endpoints.slice(1), { ...endpoints[0], caller: 'admin' }], /no caller \(anyone or signedIn\) for GET \/api\/health/],
    ['a handler of no table entry', endpoints.slice(1), /GET \/api\/health not in endpoints.json/],
  ])('the router refuses to start with %s', (_label, table, message) => {
    const handlers = Object.fromEntries(endpoints.map(({ method, path }) => [`${method} ${path}`, () => [200, {}]]));
    expect(() => routeTable(table, handlers)).toThrow(message);
    expect([...routeTable(endpoints, handlers).keys()]).toEqual(endpoints.map(({ method, path }) => `${method} ${path}`));
  });

  it('issues an HttpOnly session cookie on sign-in and answers the user on it', async () => {
    const login = await api('POST', '/api/auth/login', { body: { username: 'operador', password: 'operador123' } });
    expect(login.status).toBe(200);
    expect(String(login.headers['set-cookie'])).toMatch(/HttpOnly/);
    const session = await api('GET', '/api/auth/session', { cookie: sessionCookie(login) });
    expect(session.json().user).toMatchObject({ username: 'operador', role: 'operator', modules: 'people,transit', storeAccess: 'Loja Centro' });
    expect(session.json().user.password).toBeUndefined();
  });

  it.each([
    ['wrong password', { username: 'admin', password: 'x' }],
    ['unknown user', { username: 'ninguem', password: 'admin123' }],
    ['missing password', { username: 'admin' }],
  ])('refuses a sign-in with %s', async (_label, body) => {
    const login = await api('POST', '/api/auth/login', { body });
    expect(login.status).toBe(401);
    expect(login.json().error).toEqual(expect.any(String));
    expect(login.headers['set-cookie']).toBeUndefined();
  });

  it.each([
    ['GET', '/api/state', undefined],
    ['PUT', '/api/state', { revision: 1 }],
    ['GET', '/api/users', undefined],
    ['POST', '/api/users', { fullName: 'X', username: 'x', password: '12345678', role: 'operator' }],
  ])('%s %s needs the session cookie', async (method, path, body) => {
    const anonymous = await api(method, path, { body });
    expect(anonymous.status).toBe(401);
    expect(anonymous.headers['content-type']).toContain('application/json');
    expect(anonymous.json().error).toEqual(expect.any(String));
    expect((await api(method, path, { body, cookie: 'tarvo_session=forged' })).status).toBe(401);
  });

  it('ends the session on logout', async () => {
    const cookie = await signIn();
    expect((await api('GET', '/api/state', { cookie })).status).toBe(200);
    await api('POST', '/api/auth/logout', { cookie });
    expect((await api('GET', '/api/state', { cookie })).status).toBe(401);
    expect((await api('GET', '/api/auth/session', { cookie })).json()).toEqual({ user: null });
  });

  it('keeps the state document with revisions and refuses a stale one with 409', async () => {
    const cookie = await signIn();
    const loaded = (await api('GET', '/api/state', { cookie })).json();
    const first = await api('PUT', '/api/state', { cookie, body: { ...loaded, stores: ['Loja Sul'] } });
    expect(first.json()).toEqual({ revision: loaded.revision + 1 });
    const stale = await api('PUT', '/api/state', { cookie, body: { ...loaded, stores: ['Outra'] } });
    expect(stale.status).toBe(409);
    expect(stale.json().error).toEqual(expect.any(String));
    const now = (await api('GET', '/api/state', { cookie })).json();
    expect(now).toMatchObject({ revision: loaded.revision + 1, stores: ['Loja Sul'] });
    const next = await api('PUT', '/api/state', { cookie, body: { ...now, stores: ['Loja Leste'] } });
    expect(next.json()).toEqual({ revision: loaded.revision + 2 });
  });

  it('lets only administrators manage users; an empty password keeps the old one', async () => {
    const operator = await signIn('operador', 'operador123');
    expect((await api('GET', '/api/users', { cookie: operator })).status).toBe(403);
    const admin = await signIn();
    const created = await api('POST', '/api/users', {
      cookie: admin,
      body: { id: 0, fullName: 'Carla Dias', username: 'carla', password: 'segredo123', role: 'operator', active: true, modules: ['people'], storeAccess: ['*'] },
    });
    expect(created.status).toBeLessThan(300);
    const { id } = created.json().user;
    await api('PUT', '/api/users', { cookie: admin, body: { id, fullName: 'Carla D.', username: 'carla', password: '', role: 'operator', active: true, modules: ['people', 'finance'], storeAccess: ['Loja Norte'] } });
    const listed = (await api('GET', '/api/users', { cookie: admin })).json().users.find((u: { id: number }) => u.id === id);
    expect(listed).toEqual({ id, fullName: 'Carla D.', username: 'carla', role: 'operator', active: true, modules: ['people', 'finance'], storeAccess: ['Loja Norte'] });
    expect((await api('POST', '/api/auth/login', { body: { username: 'carla', password: 'segredo123' } })).status).toBe(200);
  });

  it('answers the text helpers', async () => {
    const cookie = await signIn();
    const genders = await api('POST', '/api/infer-genders', { cookie, body: { people: [{ id: 1, name: 'Márcia Lima', role: 'x' }, { id: 2, name: 'João', role: 'y' }] } });
    expect(genders.json()).toEqual({ results: [{ id: 1, gender: 'Feminino' }, { id: 2, gender: 'Masculino' }] });
    const improved = await api('POST', '/api/improve-text', { cookie, body: { text: '  pagamento   de vale ', context: 'receipt_reference' } });
    expect(improved.json()).toEqual({ text: 'Pagamento de vale.' });
    const reason = await api('POST', '/api/warning-reason', { cookie, body: { description: 'atraso' } });
    expect(reason.json().reason).toEqual(expect.any(String));
  });

  it.each<[Record<string, unknown>, (a: Answer) => void]>([
    [{ mode: 'fail', status: 503 }, (a) => { expect(a.status).toBe(503); expect(a.json().error).toEqual(expect.any(String)); }],
    [{ mode: 'redirect', location: '/login' }, (a) => { expect(a.status).toBe(302); expect(a.headers.location).toBe('/login'); }],
    [{ mode: 'html500' }, (a) => { expect(a.status).toBe(500); expect(a.headers['content-type']).toContain('text/html'); }],
    [{ mode: 'no-content-type' }, (a) => { expect(a.status).toBe(200); expect(a.headers['content-type']).toBeUndefined(); expect(a.text).not.toBe(''); }],
  ])('switch %j changes the answer of that endpoint only, until cleared', async (sw, check) => {
    await api('POST', '/__double/switch', { body: { path: '/api/health', method: 'GET', ...sw } });
    check(await api('GET', '/api/health'));
    expect((await api('GET', '/api/auth/status')).json()).toEqual({ needsSetup: false });
    await api('POST', '/__double/switch', { body: { path: '/api/health', method: 'GET', mode: 'none' } });
    expect((await api('GET', '/api/health')).status).toBe(200);
  });

  it('applies a switch given times to that many requests only, and ends every session on demand', async () => {
    await api('POST', '/__double/switch', { body: { path: '/api/health', method: 'GET', mode: 'fail', status: 502, times: 2 } });
    expect([(await api('GET', '/api/health')).status, (await api('GET', '/api/health')).status, (await api('GET', '/api/health')).status]).toEqual([502, 502, 200]);
    expect((await api('POST', '/__double/switch', { body: { path: '/api/health', mode: 'fail', times: 0 } })).status).toBe(400);
    const cookie = await signIn();
    expect((await api('GET', '/api/state', { cookie })).status).toBe(200);
    await api('POST', '/__double/expire-sessions');
    expect((await api('GET', '/api/state', { cookie })).status).toBe(401);
  });

  it('delays and stalls on demand', async () => {
    await api('POST', '/__double/switch', { body: { path: '/api/health', method: 'GET', mode: 'delay', ms: 300 } });
    const started = Date.now();
    expect((await api('GET', '/api/health')).status).toBe(200);
    expect(Date.now() - started).toBeGreaterThanOrEqual(280);
    await api('POST', '/__double/switch', { body: { path: '/api/health', method: 'GET', mode: 'stall-after-headers' } });
    await expect(api('GET', '/api/health', { timeoutMs: 500 })).rejects.toThrow();
  });

  it('logs requests with their bodies, but not the control calls', async () => {
    await api('POST', '/api/auth/login', { body: { username: 'admin', password: 'admin123' } });
    const log = (await api('GET', '/__double/log')).json();
    expect(log).toEqual([expect.objectContaining({ method: 'POST', path: '/api/auth/login', body: '{"username":"admin","password":"admin123"}' })]);
    expect(log[0].headers['content-type']).toBe('application/json');
  });

  it('serves the site with the page for unknown paths, and JSON 404 for unknown API paths', async () => {
    expect((await api('GET', '/assets/app.js')).text).toBe('console.log(1)');
    const deep = await api('GET', '/pessoas/funcionarios');
    expect(deep.headers['content-type']).toContain('text/html');
    expect(deep.text).toContain('<title>site</title>');
    expect((await api('GET', '/../../etc/passwd')).text).toContain('<title>site</title>');
    const unknown = await api('GET', '/api/nada');
    expect(unknown.status).toBe(404);
    expect(unknown.json().error).toEqual(expect.any(String));
  });
});

describe('API double from the command line over HTTPS', () => {
  it('prints one LISTENING line and answers with the throw-away certificate', async () => {
    const cert = makeThrowawayCert();
    const child = spawn(process.execPath, ['tests/api-double/cli.mjs', '--port', '0', '--https', '--cert', cert.cert, '--key', cert.key], { stdio: ['ignore', 'pipe', 'inherit'] });
    try {
      const line = await new Promise<string>((resolve, reject) => {
        let out = '';
        child.stdout.on('data', (c: Buffer) => {
          out += c.toString();
          if (out.includes('\n')) resolve(out);
        });
        child.on('exit', (code) => reject(new Error(`exited ${code}`)));
      });
      expect(line).toMatch(/^LISTENING https:\/\/127\.0\.0\.1:\d+\n$/);
      const base = line.trim().split(' ')[1];
      const { readFileSync } = await import('node:fs');
      const health = await call(base, 'GET', '/api/health', { ca: readFileSync(cert.cert) });
      expect(health.json()).toEqual({ ok: true });
    } finally {
      child.kill('SIGTERM');
      cert.remove();
    }
  });
});
