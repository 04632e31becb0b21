#!/usr/bin/env node
// Interaction benchmark of the people pages with a small and a large register.
//   node bench/web/interaction.mjs [--runs N] [--sizes 40,1000] [--cpu RATE] [--build]
// In headless chromium, local mode, for each register size:
//   keystroke   one typed character or backspace in the register's search → the next frame
//   critical    "Marcar crítico" → the next frame
//   occurrence  "Registrar" of an occurrence → the next frame
//   write       the coalesced write-through of one change to browser storage (its own task)
//   overview    navigation → first paint of the people overview with its "Controle do quadro" rows
// "Next frame" is the first task after the next animation frame that follows the
// input event (requestAnimationFrame, then a zero timeout), counted from the
// event's own time stamp. Medians over N runs; results also go to bench/results/interaction.json.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from '../../tests/chromium.mjs';
import { startDouble } from '../../tests/api-double/server.mjs';
import { registerFixture } from './fixture.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const DIST = join(ROOT, 'dist');
const argv = process.argv.slice(2);
const option = (name, fallback) => {
  const at = argv.indexOf(name);
  return at >= 0 ? argv[at + 1] : fallback;
};
const RUNS = Number(option('--runs', 5));
const SIZES = option('--sizes', '40,1000').split(',').map(Number);
const CPU = Number(option('--cpu', 1));
const AIM = { keystroke: 50, critical: 50, occurrence: 50, write: 50 };

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length ? (sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2) : NaN;
};

// Installed in the page before it runs: times from an input event to the next frame.
function installProbe() {
  window.__frames = [];
  const mark = (event) => {
    const start = event.timeStamp;
    requestAnimationFrame(() => setTimeout(() => window.__frames.push({ type: event.type, ms: performance.now() - start })));
  };
  for (const type of ['keydown', 'click']) document.addEventListener(type, mark, true);
}

async function openPage(context, url, entries, page) {
  const tab = await context.newPage();
  await tab.addInitScript(installProbe);
  // The tab's first load starts from the fixture, written before the page's own scripts run.
  await tab.addInitScript(([entries, page]) => {
    if (sessionStorage.getItem('bench-seeded')) return;
    sessionStorage.setItem('bench-seeded', '1');
    localStorage.clear();
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    localStorage.setItem('tarvo_current_module', 'people');
    localStorage.setItem('tarvo_current_page', page);
  }, [entries, page]);
  await tab.goto(`${url}/`, { waitUntil: 'commit' });
  if (CPU > 1) {
    const cdp = await context.newCDPSession(tab);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: CPU });
  }
  return tab;
}

const lastFrame = async (tab, type) => {
  const handle = await tab.waitForFunction((type) => {
    const found = window.__frames.filter((f) => f.type === type);
    return found.length ? found[found.length - 1].ms : false;
  }, type, { timeout: 30_000 });
  return handle.jsonValue();
};
const clearFrames = (tab) => tab.evaluate(() => { window.__frames = []; });
const writeTimes = (tab) => tab.evaluate(() => performance.getEntriesByName('tarvo:write-through').map((e) => e.duration));

async function overviewPaint(tab, reload = true) {
  if (reload) await tab.reload({ waitUntil: 'commit' });
  const handle = await tab.waitForFunction(() => {
    const heading = [...document.querySelectorAll('h2')].find((h) => h.textContent === 'Controle do quadro');
    return heading && heading.closest('section')?.querySelector('tbody tr td') ? performance.now() : false;
  }, null, { polling: 'raf', timeout: 60_000 });
  return handle.jsonValue();
}

/**
 * Overview first paint for every size, the sizes taking turns so a change of
 * machine load hits them alike; each measured load is the second of a fresh
 * tab, after the one that seeded its storage.
 */
async function measureOverview(context, url, sizes) {
  const fixtures = sizes.map((size) => registerFixture(size));
  const times = sizes.map(() => []);
  for (let run = 0; run <= RUNS; run++) {
    for (let i = 0; i < sizes.length; i++) {
      const tab = await openPage(context, url, fixtures[i], 'Visão geral');
      await overviewPaint(tab, false);
      const ms = await overviewPaint(tab);
      if (run > 0) times[i].push(ms); // the first round warms the browser's cache
      await tab.close();
    }
  }
  return times;
}

async function measure(context, url, size) {
  const entries = registerFixture(size);
  const result = { keystroke: [], critical: [], occurrence: [], write: [] };

  const register = await openPage(context, url, entries, 'Funcionários');
  const search = register.getByLabel('Pesquisar funcionário, cargo ou loja');
  await search.waitFor();
  for (let run = 0; run < RUNS; run++) {
    await search.focus();
    for (const key of ['a', 'n', 'a', 'Backspace', 'Backspace', 'Backspace']) {
      await clearFrames(register);
      await register.keyboard.press(key);
      result.keystroke.push(await lastFrame(register, 'keydown'));
    }
    await register.evaluate(() => performance.clearMeasures('tarvo:write-through'));
    await clearFrames(register);
    await register.getByRole('button', { name: /Marcar crítico|Retirar crítico/ }).first().click();
    result.critical.push(await lastFrame(register, 'click'));
    await register.waitForFunction(() => performance.getEntriesByName('tarvo:write-through').length > 0, null, { timeout: 10_000 }).catch(() => undefined);
    result.write.push(...(await writeTimes(register)));
  }
  await register.close();

  const occurrences = await openPage(context, url, entries, 'Ocorrências');
  const form = occurrences.getByRole('form', { name: 'Registrar ocorrência' });
  await form.waitFor();
  await form.getByPlaceholder('Pesquisar funcionário...').fill('Ana');
  await occurrences.getByRole('listbox').getByRole('option').first().getByRole('button').click();
  for (let run = 0; run < RUNS; run++) {
    await occurrences.evaluate(() => performance.clearMeasures('tarvo:write-through'));
    await clearFrames(occurrences);
    await form.getByRole('button', { name: 'Registrar' }).click();
    result.occurrence.push(await lastFrame(occurrences, 'click'));
    await occurrences.waitForFunction(() => performance.getEntriesByName('tarvo:write-through').length > 0, null, { timeout: 10_000 }).catch(() => undefined);
    result.write.push(...(await writeTimes(occurrences)));
  }
  await occurrences.close();
  return result;
}

if (argv.includes('--build') || !existsSync(join(DIST, 'index.html'))) execFileSync('npm', ['run', 'build'], { cwd: ROOT, stdio: 'inherit' });

const double = await startDouble({ host: '127.0.0.1', staticDir: DIST });
const browser = await launchChromium(double.url);
const { context } = browser;
const results = {};
try {
  const overview = await measureOverview(context, double.url, SIZES);
  for (const [i, size] of SIZES.entries()) results[size] = { ...(await measure(context, double.url, size)), overview: overview[i] };
} finally {
  await browser.close();
  await double.close();
}

const summary = {};
console.log(`people pages, headless chromium, CPU slowdown ${CPU}×, medians over ${RUNS} runs (max in brackets)`);
for (const size of SIZES) {
  const r = results[size];
  summary[size] = Object.fromEntries(Object.entries(r).map(([k, v]) => [k, { median: median(v), max: v.length ? Math.max(...v) : NaN, samples: v }]));
  const line = Object.entries(summary[size]).map(([k, v]) => `${k} ${v.median.toFixed(1)} ms [${v.max.toFixed(0)}]${AIM[k] ? (v.median <= AIM[k] ? ' ✓' : ' ✗') : ''}`);
  console.log(`  ${String(size).padStart(5)} employees: ${line.join(' · ')}`);
}
if (SIZES.length > 1) {
  const small = summary[SIZES[0]].overview.median;
  const large = summary[SIZES[SIZES.length - 1]].overview.median;
  console.log(`  overview first paint ratio ${SIZES[SIZES.length - 1]}/${SIZES[0]}: ${(large / small).toFixed(2)} (aim ≤ 1.20)`);
}
mkdirSync(join(ROOT, 'bench', 'results'), { recursive: true });
writeFileSync(join(ROOT, 'bench', 'results', 'interaction.json'), `${JSON.stringify({ cpu: CPU, runs: RUNS, summary }, null, 2)}\n`);
