// A stand-in for the group's API server, for tests only. It answers the
// endpoints the web application and the desktop host call, keeps everything in
// memory, and can serve a built site on the same origin so a browser page runs
// in server mode against it. Switches make an endpoint slow or broken on
// demand, and every request is logged for assertions.
//
// Control endpoints (same origin, never logged):
//   POST /__double/reset    back to the seeded users and state; clears sessions, switches and log
//   POST /__double/switch   {"path","method","mode","ms","status","location","error","times"}; mode "none" clears
//   POST /__double/expire-sessions   every session ends (the next request answers 401)
//   GET  /__double/log      [{method, path, headers, body}, ...]

import { headersFor, loadHeaderRules } from './siteHeaders.mjs';
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer as createHttpServer } from 'node:http';
import { createServer as createHttpsServer } from 'node:https';
import { tmpdir } from 'node:os';
import { extname, join, resolve, sep } from 'node:path';
// The server's endpoint table (copied from src/common/endpoints.h, which a host
// unit test keeps equal): the double answers these and nothing else.
import ENDPOINTS from './endpoints.json' with { type: 'json' };

export const SESSION_COOKIE = 'tarvo_session';
export const SWITCH_MODES = [
  'none', 'delay', 'fail', 'redirect', 'html500', 'no-content-type', 'stall-after-headers', 'gate',
  'trailer-content-type', 'large',
];

const ALL_MODULES = ['people', 'finance', 'transit', 'administrative'];

const CALLERS = ['anyone', 'signedIn'];

/**
 * The router: "METHOD path" of every endpoint to its handler and who may call
 * it. A table entry without a handler or a known caller, or a handler of no
 * entry, stops the double at start, so it cannot drift from the server.
 */
export function routeTable(endpoints, handlers) {
  const routes = new Map(
    endpoints.map(({ method, path, caller }) => [`${method} ${path}`, { handler: handlers[`${method} ${path}`], caller }]),
  );
  const unanswered = [...routes].filter(([, route]) => typeof route.handler !== 'function').map(([key]) => key);
  const uncalled = [...routes].filter(([, route]) => !CALLERS.includes(route.caller)).map(([key]) => key);
  const unknown = Object.keys(handlers).filter((key) => !routes.has(key));
  if (unanswered.length > 0) throw new Error(`API double: no handler for ${unanswered.join(', ')}`);
  if (uncalled.length > 0) throw new Error(`API double: no caller (${CALLERS.join(' or ')}) for ${uncalled.join(', ')}`);
  if (unknown.length > 0) throw new Error(`API double: ${unknown.join(', ')} not in endpoints.json`);
  return routes;
}

function seedUsers() {
  return [
    { id: 1, fullName: 'Administrador do Sistema', username: 'admin', password: 'admin123', role: 'admin', active: true, modules: [...ALL_MODULES], storeAccess: ['*'] },
    // The operator keeps the older text format for modules and stores, which the page must normalise.
    { id: 2, fullName: 'Operador de Loja', username: 'operador', password: 'operador123', role: 'operator', active: true, modules: 'people,transit', storeAccess: 'Loja Centro' },
  ];
}

function seedState() {
  const stores = ['Loja Centro', 'Loja Norte'];
  return {
    revision: 1,
    employees: [],
    events: [],
    occurrences: [],
    stores,
    positions: ['Operador de caixa', 'Repositor'],
    unregisteredReasons: [],
    settings: { advanceDays: 3, financialEntries: [], taxEntries: [], taxCompanies: [...stores], companyCnpjs: {} },
  };
}

const MIME = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.pdf': 'application/pdf',
  '.woff2': 'font/woff2',
  '.txt': 'text/plain; charset=utf-8',
};

class HttpError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

function publicUser(user) {
  const { password: _password, ...rest } = user;
  return rest;
}

function parseCookies(header = '') {
  const cookies = {};
  for (const part of header.split(';')) {
    const at = part.indexOf('=');
    if (at > 0) cookies[part.slice(0, at).trim()] = part.slice(at + 1).trim();
  }
  return cookies;
}

function parseJson(text) {
  try {
    return JSON.parse(text);
  } catch {
    throw new HttpError(400, 'Requisição inválida.');
  }
}

function tidy(text) {
  const collapsed = String(text ?? '').replace(/\s+/g, ' ').trim();
  if (collapsed === '') return '';
  const capital = collapsed[0].toLocaleUpperCase('pt-BR') + collapsed.slice(1);
  return /[.!?]$/.test(capital) ? capital : `${capital}.`;
}

/** The canned gender rule: a first name ending in "a" is taken as female. */
export function guessGender(name) {
  const first = String(name ?? '').trim().split(/\s+/)[0] ?? '';
  if (first === '') return '';
  return first.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase().endsWith('a') ? 'Feminino' : 'Masculino';
}

export const WARNING_REASON =
  'Descumprimento das normas internas da empresa, conforme relatado pela gerência, caracterizando falta disciplinar.';

/**
 * Starts the double. Options: port (0 = any), host ("127.0.0.1"), https with
 * cert and key (file paths or PEM text), staticDir (a built site), siteHeaders
 * (answer static files with the headers of the site's "_headers" rules).
 * Resolves with {url, close, control, server}.
 */
export async function startDouble(opts = {}) {
  const host = opts.host ?? '127.0.0.1';
  const useHttps = Boolean(opts.https);
  const staticDir = opts.staticDir ? resolve(opts.staticDir) : null;
  const headerRules = staticDir && opts.siteHeaders ? loadHeaderRules(join(staticDir, '_headers')) : [];

  let users;
  let nextUserId;
  let state;
  let sessions;
  let switches;
  let log;

  function reset() {
    users = seedUsers();
    nextUserId = users.length + 1;
    state = seedState();
    sessions = new Map();
    switches = new Map();
    log = [];
  }
  reset();

  function setSwitch(rule) {
    if (!rule || typeof rule.path !== 'string' || !SWITCH_MODES.includes(rule.mode)) {
      throw new HttpError(400, `Switch inválido: path e mode (${SWITCH_MODES.join(', ')}) são obrigatórios.`);
    }
    if (rule.times !== undefined && !(Number.isInteger(rule.times) && rule.times > 0)) {
      throw new HttpError(400, 'Switch inválido: times deve ser um inteiro positivo.');
    }
    const key = `${(rule.method ?? '*').toUpperCase()} ${rule.path}`;
    if (rule.mode === 'none') switches.delete(key);
    else switches.set(key, { ...rule });
  }

  /** The switch for a request; one given `times` applies to that many requests and then clears itself. */
  function findSwitch(method, path) {
    const key = switches.has(`${method} ${path}`) ? `${method} ${path}` : `* ${path}`;
    const sw = switches.get(key);
    if (sw && sw.times !== undefined) {
      sw.times -= 1;
      if (sw.times <= 0) switches.delete(key);
    }
    return sw;
  }

  function sessionUser(req) {
    const token = parseCookies(req.headers.cookie)[SESSION_COOKIE];
    const id = token ? sessions.get(token) : undefined;
    const user = id === undefined ? undefined : users.find((u) => u.id === id);
    return user && user.active ? user : undefined;
  }

  function requireUser(req) {
    const user = sessionUser(req);
    if (!user) throw new HttpError(401, 'Sessão expirada. Entre novamente.');
    return user;
  }

  function requireAdmin(req) {
    const user = requireUser(req);
    if (user.role !== 'admin') throw new HttpError(403, 'Acesso restrito a administradores.');
    return user;
  }

  function cookie(value, maxAge) {
    return `${SESSION_COOKIE}=${value}; Path=/; HttpOnly; SameSite=Lax; Max-Age=${maxAge}${useHttps ? '; Secure' : ''}`;
  }

  function checkProfile(profile, creating) {
    if (!profile || typeof profile !== 'object') throw new HttpError(400, 'Requisição inválida.');
    const fullName = String(profile.fullName ?? '').trim();
    const username = String(profile.username ?? '').trim();
    if (!fullName || !username) throw new HttpError(400, 'Informe o nome completo e o usuário.');
    if (profile.role !== 'admin' && profile.role !== 'operator') throw new HttpError(400, 'Permissão inválida.');
    const password = String(profile.password ?? '');
    if ((creating || password !== '') && password.length < 8) throw new HttpError(400, 'A senha deve ter pelo menos 8 caracteres.');
    return { fullName, username, password };
  }

  // Each handler answers [status, body] or throws HttpError; the router has
  // already refused a signed-in endpoint's request without a session.
  const handlers = {
    'GET /api/health': () => [200, { ok: true }],
    'GET /api/auth/status': () => [200, { needsSetup: false }],
    'POST /api/auth/setup': () => { throw new HttpError(409, 'O sistema já foi configurado.'); },
    'GET /api/auth/session': (req) => {
      const user = sessionUser(req);
      return [200, { user: user ? publicUser(user) : null }];
    },
    'POST /api/auth/login': (req, body, res) => {
      const { username, password } = parseJson(body) ?? {};
      const user = users.find((u) => u.username === username);
      if (!user || typeof password !== 'string' || user.password !== password) {
        throw new HttpError(401, 'Usuário ou senha inválidos.');
      }
      if (!user.active) throw new HttpError(403, 'Usuário desativado. Procure um administrador.');
      const token = randomBytes(24).toString('hex');
      sessions.set(token, user.id);
      res.setHeader('Set-Cookie', cookie(token, 8 * 3600));
      return [200, { ok: true, user: publicUser(user) }];
    },
    'POST /api/auth/logout': (req, _body, res) => {
      const token = parseCookies(req.headers.cookie)[SESSION_COOKIE];
      if (token) sessions.delete(token);
      res.setHeader('Set-Cookie', cookie('', 0));
      return [200, { ok: true }];
    },
    'GET /api/users': (req) => {
      requireAdmin(req);
      return [200, { users: users.map(publicUser) }];
    },
    'POST /api/users': (req, body) => {
      requireAdmin(req);
      const profile = parseJson(body);
      const { fullName, username, password } = checkProfile(profile, true);
      if (users.some((u) => u.username === username)) throw new HttpError(409, 'Este usuário já existe.');
      const user = {
        id: nextUserId++, fullName, username, password, role: profile.role, active: profile.active !== false,
        modules: profile.modules ?? [], storeAccess: profile.storeAccess ?? ['*'],
      };
      users.push(user);
      return [201, { ok: true, user: publicUser(user) }];
    },
    'PUT /api/users': (req, body) => {
      requireAdmin(req);
      const profile = parseJson(body);
      const user = users.find((u) => u.id === Number(profile?.id));
      if (!user) throw new HttpError(404, 'Usuário não encontrado.');
      const { fullName, username, password } = checkProfile(profile, false);
      if (users.some((u) => u.username === username && u !== user)) throw new HttpError(409, 'Este usuário já existe.');
      Object.assign(user, {
        fullName, username, role: profile.role, active: profile.active !== false,
        modules: profile.modules ?? user.modules, storeAccess: profile.storeAccess ?? user.storeAccess,
      });
      // An empty password keeps the current one.
      if (password !== '') user.password = password;
      return [200, { ok: true, user: publicUser(user) }];
    },
    'GET /api/state': () => [200, state],
    'GET /api/state/revision': () => [200, { revision: state.revision }],
    'PUT /api/state': (_req, body) => {
      const doc = parseJson(body);
      if (!doc || typeof doc !== 'object' || Array.isArray(doc)) throw new HttpError(400, 'Requisição inválida.');
      if (Number(doc.revision) !== state.revision) {
        throw new HttpError(409, 'Os dados foram alterados em outro computador. Recarregue os dados antes de salvar.');
      }
      state = { ...doc, revision: state.revision + 1 };
      return [200, { revision: state.revision }];
    },
    'POST /api/infer-genders': (_req, body) => {
      const people = parseJson(body)?.people;
      const results = (Array.isArray(people) ? people : []).map((p) => ({ id: p?.id, gender: guessGender(p?.name) }));
      return [200, { results }];
    },
    'POST /api/improve-text': (_req, body) => [200, { text: tidy(parseJson(body)?.text) }],
    'POST /api/warning-reason': (_req, body) => {
      parseJson(body);
      return [200, { reason: WARNING_REASON }];
    },
  };
  const routes = routeTable(ENDPOINTS, handlers);

  function sendJson(res, status, value) {
    const text = JSON.stringify(value);
    res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8', 'Cache-Control': 'no-store', 'Content-Length': Buffer.byteLength(text) });
    res.end(text);
  }

  function handleApi(req, res, path, body) {
    const route = routes.get(`${req.method} ${path}`);
    if (!route) {
      const known = ENDPOINTS.some((endpoint) => endpoint.path === path);
      throw new HttpError(known ? 405 : 404, known ? 'Método não permitido.' : 'Endpoint não encontrado.');
    }
    // As on the server: a signed-in endpoint refuses a request without a session before its handler runs.
    if (route.caller === 'signedIn') requireUser(req);
    const [status, value] = route.handler(req, body, res);
    sendJson(res, status, value);
  }

  function handleStatic(req, res, path) {
    if (!staticDir || (req.method !== 'GET' && req.method !== 'HEAD')) {
      res.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' });
      res.end('Not found');
      return;
    }
    let file = resolve(staticDir, `.${decodeURIComponent(path)}`);
    const inside = file === staticDir || file.startsWith(staticDir + sep);
    let isFile;
    try {
      isFile = inside && statSync(file).isFile();
    } catch {
      isFile = false;
    }
    // Like the site's "_redirects" rule: every unknown path gets the page.
    if (!isFile) file = join(staticDir, 'index.html');
    const bytes = readFileSync(file);
    res.writeHead(200, {
      'Content-Type': MIME[extname(file).toLowerCase()] ?? 'application/octet-stream',
      'Content-Length': bytes.length,
      'Cache-Control': 'no-cache',
      ...headersFor(headerRules, path),
    });
    res.end(req.method === 'HEAD' ? undefined : bytes);
  }

  function handleControl(req, res, path, body) {
    if (req.method === 'POST' && path === '/__double/reset') {
      reset();
      return sendJson(res, 200, { ok: true });
    }
    if (req.method === 'POST' && path === '/__double/switch') {
      setSwitch(parseJson(body));
      return sendJson(res, 200, { ok: true });
    }
    if (req.method === 'POST' && path === '/__double/expire-sessions') {
      sessions.clear();
      return sendJson(res, 200, { ok: true });
    }
    if (req.method === 'GET' && path === '/__double/log') return sendJson(res, 200, log);
    throw new HttpError(404, 'Controle desconhecido.');
  }

  async function applySwitch(sw, res) {
    switch (sw.mode) {
      case 'delay':
        await new Promise((done) => setTimeout(done, Number(sw.ms ?? 1000)));
        return false;
      case 'fail':
        sendJson(res, Number(sw.status ?? 500), { error: sw.error ?? 'Falha simulada do servidor.' });
        return true;
      case 'redirect':
        res.writeHead(Number(sw.status ?? 302), { Location: sw.location ?? '/' });
        res.end();
        return true;
      case 'html500':
        res.writeHead(500, { 'Content-Type': 'text/html; charset=utf-8' });
        res.end('<!doctype html><html><body><h1>500 Internal Server Error</h1></body></html>');
        return true;
      case 'no-content-type':
        res.writeHead(200);
        res.end('{"ok":true}');
        return true;
      case 'gate': {
        // Holds each request until `count` of them wait at once, then lets
        // them all go on: it opens only for a client that keeps that many in flight.
        sw.waiting ??= [];
        await new Promise((done) => {
          sw.waiting.push(done);
          if (sw.waiting.length >= Number(sw.count ?? 2)) sw.waiting.splice(0).forEach((go) => go());
        });
        return false;
      }
      case 'trailer-content-type':
        res.writeHead(200, { Trailer: 'Content-Type' });
        res.write('{"ok":true}');
        res.addTrailers({ 'Content-Type': 'text/html' });
        res.end();
        return true;
      case 'large': {
        // `bytes` of body, chunked (no Content-Length announces the size).
        res.writeHead(200, { 'Content-Type': 'application/json' });
        const piece = Buffer.alloc(1024 * 1024, 0x61);
        let left = Number(sw.bytes ?? 0);
        const pump = () => {
          while (left > 0) {
            const part = piece.subarray(0, Math.min(left, piece.length));
            left -= part.length;
            if (!res.write(part)) return void res.once('drain', pump);
          }
          res.end();
        };
        pump();
        return true;
      }
      case 'stall-after-headers':
        res.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8' });
        res.flushHeaders();
        res.write('{"partial":');
        return true;
      default:
        return false;
    }
  }

  async function handle(req, res) {
    const chunks = [];
    for await (const part of req) chunks.push(part);
    const body = Buffer.concat(chunks).toString('utf8');
    const url = new URL(req.url ?? '/', 'http://double.invalid');
    const path = url.pathname;
    try {
      if (path.startsWith('/__double/')) return handleControl(req, res, path, body);
      log.push({ method: req.method, path: path + url.search, headers: { ...req.headers }, body });
      const sw = findSwitch(req.method, path);
      if (sw && (await applySwitch(sw, res))) return;
      if (path === '/api' || path.startsWith('/api/')) return handleApi(req, res, path, body);
      return handleStatic(req, res, path);
    } catch (failure) {
      if (res.headersSent) return res.destroy();
      if (failure instanceof HttpError) return sendJson(res, failure.status, { error: failure.message });
      return sendJson(res, 500, { error: `Erro interno do servidor de teste: ${failure?.message ?? failure}` });
    }
  }

  const listener = (req, res) => {
    handle(req, res).catch(() => res.destroy());
  };
  const server = useHttps
    ? createHttpsServer({ cert: pem(opts.cert), key: pem(opts.key) }, listener)
    : createHttpServer(listener);

  // Stalled answers must not keep close() waiting.
  const sockets = new Set();
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });

  await new Promise((ready, fail) => {
    server.once('error', fail);
    server.listen(opts.port ?? 0, host, () => {
      server.off('error', fail);
      ready();
    });
  });

  const { port } = server.address();
  const hostPart = host.includes(':') ? `[${host}]` : host;
  const url = `${useHttps ? 'https' : 'http'}://${hostPart}:${port}`;

  return {
    url,
    server,
    close: () =>
      new Promise((done) => {
        for (const socket of sockets) socket.destroy();
        server.close(() => done());
      }),
    control: {
      reset,
      switch: setSwitch,
      expireSessions: () => sessions.clear(),
      log: () => log.map((entry) => ({ ...entry, headers: { ...entry.headers } })),
      /** The current state document (a copy). */
      state: () => structuredClone(state),
    },
  };
}

function pem(value) {
  if (value === undefined) throw new Error('HTTPS precisa de cert e key.');
  return String(value).includes('-----BEGIN') ? value : readFileSync(value);
}

/**
 * A self-signed certificate for localhost and the loopback addresses used by
 * the tests, made with openssl in a temporary folder.
 * Returns {cert, key, dir, remove} (cert and key are file paths).
 */
export function makeThrowawayCert() {
  const dir = mkdtempSync(join(tmpdir(), 'api-double-cert-'));
  const cert = join(dir, 'cert.pem');
  const key = join(dir, 'key.pem');
  execFileSync('openssl', [
    'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-sha256', '-days', '2',
    '-keyout', key, '-out', cert, '-subj', '/CN=localhost',
    '-addext', 'subjectAltName=DNS:localhost,IP:127.0.0.1,IP:127.0.0.2,IP:::1',
  ], { stdio: 'ignore' });
  return { cert, key, dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}
