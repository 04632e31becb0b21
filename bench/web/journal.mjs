#!/usr/bin/env node
// Server-mode benchmark of what each edit costs now that it is journaled, and
// of the journal's size, against another build (e.g. the one before it).
//   node bench/web/journal.mjs --dist DIR [--after DIR] [--runs N] [--sizes 1000,5000] [--edits 1,10,100] [--build]
// (--dist: the build to compare with, e.g. an older one; --after: the build measured against it, this tree's by default)
// In headless chromium, the page against the API double (a server on its own
// origin), each build on an origin of its own, the builds taking turns tab by
// tab so a change of machine load hits both alike:
//   keystroke  one typed character or backspace in the register's search → the next frame
//   change     "Marcar crítico" → the next frame, plus the storage writes the change
//              makes after it (the coalesced mirror write); the journal entry is
//              written inside the change's own task, so it is in the first part
//   storage    time spent in localStorage.setItem for that change, and the characters written
// for registers of 1,000 and 5,000 employees; then, with the server away so
// every edit stays pending, the characters of the pending-change keys
// ("tarvo_journal_*", and an older build's "tarvo_state_base") after 1, 10 and
// 100 edits of different employees of a 13 MiB document.
// Medians over N tabs per build and size; the ratios after/before beside them.
// Results also go to bench/results/journal.json.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from '../../tests/chromium.mjs';
import { startDouble } from '../../tests/api-double/server.mjs';
import { median } from '../lib/numbers.mjs';
import { groupDocument, registerFixture } from './fixture.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const argv = process.argv.slice(2);
const option = (name, fallback) => {
  const at = argv.indexOf(name);
  return at >= 0 ? argv[at + 1] : fallback;
};
const RUNS = Number(option('--runs', 5));
const SIZES = option('--sizes', '1000,5000').split(',').filter(Boolean).map(Number);
const EDITS = option('--edits', '1,10,100').split(',').filter(Boolean).map(Number);
const BEFORE = option('--dist', null);
const AFTER = resolve(option('--after', join(ROOT, 'dist')));
// The edits must cost no more than before (ratio after/before).
const LIMIT = 1.0;

if (!BEFORE || !existsSync(join(resolve(BEFORE), 'index.html'))) {
  console.error('usage: node bench/web/journal.mjs --dist DIR_OF_THE_OTHER_BUILD [--runs N] [--sizes 1000,5000] [--edits 1,10,100] [--build]');
  process.exit(2);
}
if (AFTER === join(ROOT, 'dist') && (argv.includes('--build') || !existsSync(join(AFTER, 'index.html')))) execFileSync('npm', ['run', 'build'], { cwd: ROOT, stdio: 'inherit' });

/** A state document of `size` employees from the register fixture. */
function registerDocument(size) {
  const entries = registerFixture(size);
  const { employees } = JSON.parse(entries.fendral_db_v3);
  const stores = JSON.parse(entries.fendral_stores_v2);
  return {
    revision: 1, employees, events: [], occurrences: JSON.parse(entries.fendral_hr_occurrences), stores,
    positions: JSON.parse(entries.fendral_positions), unregisteredReasons: [],
    settings: { advanceDays: 3, financialEntries: [], taxEntries: [], taxCompanies: stores, companyCnpjs: {} },
  };
}

// Installed in the page before it runs: input event → next frame, and every storage write.
function installProbe() {
  window.__frames = [];
  window.__writes = [];
  const mark = (event) => {
    const start = event.timeStamp;
    requestAnimationFrame(() => setTimeout(() => window.__frames.push({ type: event.type, at: start, ms: performance.now() - start })));
  };
  for (const type of ['keydown', 'click']) document.addEventListener(type, mark, true);
  const setItem = Storage.prototype.setItem;
  Storage.prototype.setItem = function (key, value) {
    const at = performance.now();
    try {
      return setItem.call(this, key, value);
    } finally {
      if (this === window.localStorage) window.__writes.push({ key, chars: key.length + String(value).length, at, ms: performance.now() - at });
    }
  };
}

/** The API double serving one build, on a loopback address of its own (cookies do not tell ports apart). */
async function serve(dist, host) {
  const double = await startDouble({ host, staticDir: dist });
  const call = async (method, path, body, cookie) => {
    const res = await fetch(`${double.url}${path}`, {
      method, headers: { 'Content-Type': 'application/json', Origin: double.url, ...(cookie ? { Cookie: cookie } : {}) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return { status: res.status, json: await res.json(), cookie: (res.headers.get('set-cookie') ?? '').split(';')[0] };
  };
  const { cookie } = await call('POST', '/api/auth/login', { username: 'admin', password: 'admin123' });
  return {
    url: double.url,
    cookie,
    async put(doc) {
      const { json } = await call('GET', '/api/state', undefined, cookie);
      const saved = await call('PUT', '/api/state', { ...doc, revision: json.revision }, cookie);
      if (saved.status !== 200) throw new Error(`PUT /api/state: ${saved.status}`);
    },
    close: () => double.close(),
  };
}

/**
 * Waits until the page has sent what it had to send after its load (the
 * frame's own updates of loaded records are changes too, and on a loaded
 * machine their save can start seconds later): no pending-change key in
 * storage, no save in flight and none for two seconds.
 */
async function settled(tab) {
  let inFlight = 0;
  let last = Date.now();
  const isSave = (r) => r.url().endsWith('/api/state') && r.method() === 'PUT';
  const started = (r) => {
    if (!isSave(r)) return;
    inFlight += 1;
    last = Date.now();
  };
  const ended = (r) => {
    if (!isSave(r)) return;
    inFlight -= 1;
    last = Date.now();
  };
  tab.on('request', started);
  tab.on('requestfinished', ended);
  tab.on('requestfailed', ended);
  const pending = () => tab.evaluate(() => Object.keys(localStorage).some((k) => k.startsWith('tarvo_journal_') || k === 'tarvo_state_base'));
  const until = Date.now() + 120_000;
  while ((inFlight > 0 || Date.now() - last < 2_000 || (await pending())) && Date.now() < until) await tab.waitForTimeout(200);
  tab.off('request', started);
  tab.off('requestfinished', ended);
  tab.off('requestfailed', ended);
}

async function openRegister(context, site) {
  const [name, value] = site.cookie.split('=');
  await context.addCookies([{ name, value, url: site.url }]);
  const tab = await context.newPage();
  await tab.addInitScript(installProbe);
  await tab.addInitScript(() => {
    if (sessionStorage.getItem('bench-seeded')) return;
    sessionStorage.setItem('bench-seeded', '1');
    localStorage.clear();
    localStorage.setItem('tarvo_current_module', 'people');
    localStorage.setItem('tarvo_current_page', 'Funcionários');
  });
  await tab.goto(`${site.url}/`, { waitUntil: 'commit' });
  await tab.getByRole('button', { name: /Marcar crítico|Retirar crítico/ }).first().waitFor({ timeout: 120_000 });
  await settled(tab);
  return tab;
}

const lastFrame = async (tab, type) => {
  const handle = await tab.waitForFunction((type) => {
    const found = window.__frames.filter((f) => f.type === type);
    return found.length ? found[found.length - 1] : false;
  }, type, { timeout: 30_000 });
  return handle.jsonValue();
};
const clearProbe = (tab) => tab.evaluate(() => {
  window.__frames = [];
  window.__writes = [];
  performance.clearMeasures('tarvo:write-through');
});

/** One tab: six keystrokes and two changes (mark and unmark), each change's save waited for. */
async function measureTab(context, site) {
  const tab = await openRegister(context, site);
  const out = { keystroke: [], change: [], storage: [], chars: [] };
  const search = tab.getByLabel('Pesquisar funcionário, cargo ou loja');
  await search.focus();
  for (const key of ['a', 'n', 'a', 'Backspace', 'Backspace', 'Backspace']) {
    await clearProbe(tab);
    await tab.keyboard.press(key);
    out.keystroke.push((await lastFrame(tab, 'keydown')).ms);
  }
  await tab.waitForTimeout(300);
  for (let i = 0; i < 2; i++) {
    await clearProbe(tab);
    const saved = tab.waitForResponse((r) => r.url().endsWith('/api/state') && r.request().method() === 'PUT', { timeout: 60_000 });
    await tab.getByRole('button', { name: /Marcar crítico|Retirar crítico/ }).first().click();
    const frame = await lastFrame(tab, 'click');
    // The coalesced mirror write comes 250 ms later; the save 700 ms later.
    await tab.waitForTimeout(600);
    const after = await tab.evaluate((at) => {
      const within = (t) => t >= at && t <= at + 600;
      const flushes = performance.getEntriesByName('tarvo:write-through').filter((e) => within(e.startTime) && e.startTime > at);
      const writes = window.__writes.filter((w) => within(w.at) && !w.key.startsWith('tarvo_current') && !w.key.startsWith('tarvo_settings'));
      return {
        flush: flushes.reduce((sum, e) => sum + e.duration, 0),
        storage: writes.reduce((sum, w) => sum + w.ms, 0),
        chars: writes.reduce((sum, w) => sum + w.chars, 0),
      };
    }, frame.at);
    out.change.push(frame.ms + after.flush);
    out.storage.push(after.storage);
    out.chars.push(after.chars);
    await saved.catch(() => undefined);
    await tab.waitForTimeout(300);
  }
  await tab.close();
  return out;
}

/** Characters of the pending-change keys after each count of edits, with every save refused by the network. */
async function journalSizes(context, site, doc) {
  const tab = await openRegister(context, site);
  await tab.route('**/api/state', (route) => (route.request().method() === 'PUT' ? route.abort('connectionrefused') : route.continue()));
  const search = tab.getByLabel('Pesquisar funcionário, cargo ou loja');
  const sizes = {};
  for (let k = 1; k <= Math.max(...EDITS); k++) {
    const name = doc.employees[k].employee;
    await search.fill(name);
    await tab.getByRole('row', { name: new RegExp(`${name}\\b`) }).getByRole('button', { name: /Marcar crítico|Retirar crítico/ }).click();
    if (EDITS.includes(k)) {
      await tab.waitForTimeout(400);
      sizes[k] = await tab.evaluate(() => {
        let chars = 0;
        for (let i = 0; i < localStorage.length; i++) {
          const key = localStorage.key(i);
          if (key.startsWith('tarvo_journal_') || key === 'tarvo_state_base') chars += key.length + localStorage.getItem(key).length;
        }
        return chars;
      });
    }
  }
  await tab.close();
  return sizes;
}

const builds = { before: await serve(resolve(BEFORE), '127.0.0.2'), after: await serve(AFTER, '127.0.0.3') };
const browser = await launchChromium([builds.before.url, builds.after.url]);
const results = {};
const group = groupDocument();
const docChars = JSON.stringify(group).length;
let journal;
try {
  for (const size of SIZES) {
    const doc = registerDocument(size);
    await Promise.all(Object.values(builds).map((b) => b.put(doc)));
    results[size] = { before: { keystroke: [], change: [], storage: [], chars: [] }, after: { keystroke: [], change: [], storage: [], chars: [] } };
    for (let run = 0; run < RUNS; run++) {
      const order = run % 2 ? ['after', 'before'] : ['before', 'after'];
      for (const which of order) {
        process.stderr.write(`  ${size} employees, run ${run + 1}/${RUNS}, ${which}\n`);
        const tab = await measureTab(browser.context, builds[which]);
        for (const [k, v] of Object.entries(tab)) results[size][which][k].push(...v);
      }
    }
  }
  if (EDITS.length) await Promise.all(Object.values(builds).map((b) => b.put(group)));
  if (EDITS.length) process.stderr.write(`  ${Math.max(...EDITS)} edits of the 13 MiB document, each build\n`);
  journal = EDITS.length
    ? { before: await journalSizes(browser.context, builds.before, group), after: await journalSizes(browser.context, builds.after, group) }
    : null;
} finally {
  await browser.close();
  await Promise.all(Object.values(builds).map((b) => b.close()));
}

const fmt = (n, digits = 1) => (Number.isFinite(n) ? n.toFixed(digits) : '–');
const summary = {};
console.log(`server mode against the API double, headless chromium, ${RUNS} tabs per build and size, builds interleaved`);
console.log(`  before: ${resolve(BEFORE)}   after: ${AFTER}`);
for (const size of SIZES) {
  summary[size] = {};
  console.log(`  ${size} employees`);
  for (const metric of ['keystroke', 'change', 'storage', 'chars']) {
    const b = results[size].before[metric];
    const a = results[size].after[metric];
    const mb = median(b);
    const ma = median(a);
    const ratio = ma / mb;
    summary[size][metric] = { before: { median: mb, samples: b }, after: { median: ma, samples: a }, ratio };
    const unit = metric === 'chars' ? ' chars' : ' ms';
    const judged = metric === 'keystroke' || metric === 'change';
    console.log(
      `    ${metric.padEnd(9)} before ${fmt(mb, metric === 'chars' ? 0 : 1)}${unit} · after ${fmt(ma, metric === 'chars' ? 0 : 1)}${unit}` +
        ` (n=${b.length}/${a.length}) · after/before ${fmt(ratio, 2)}${judged ? ` (limit ≤ ${LIMIT.toFixed(2)}) ${ratio <= LIMIT ? '✓' : '✗'}` : ''}`,
    );
  }
}
if (journal) console.log(`  pending changes kept in storage, ${(docChars / 1_048_576).toFixed(1)} M characters of document (${docChars} chars), server away`);
for (const k of journal ? EDITS : []) {
  const a = journal.after[k];
  const b = journal.before[k];
  console.log(`    after ${String(k).padStart(3)} edits: before ${b} chars · after ${a} chars · after/document ${(a / docChars).toExponential(2)}`);
}
mkdirSync(join(ROOT, 'bench', 'results'), { recursive: true });
writeFileSync(join(ROOT, 'bench', 'results', 'journal.json'), `${JSON.stringify({ runs: RUNS, before: resolve(BEFORE), summary, journal, docChars }, null, 2)}\n`);
