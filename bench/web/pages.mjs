#!/usr/bin/env node
// Page benchmark with large registers and 36 months of payroll entries.
//   node bench/web/pages.mjs [--runs N] [--build] [--dist DIR]   (DIR: another build to measure, e.g. an older one)
// In headless chromium, local mode (data seeded into browser storage):
//   keystroke   one change of an amount on "Cadastros" → the next frame, 40 and 1,000 employees × 36 months
//   open        navigation → the page's first content painted, for "Cadastros" and the register
//               ("Funcionários") at 1,000 and 5,000 employees, and for every module's pages at 40 and 5,000
// Each figure is a median over N runs, printed with the ratio it is judged by
// and that ratio's limit. Results also go to bench/results/pages.json.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from '../../tests/chromium.mjs';
import { startDouble } from '../../tests/api-double/server.mjs';
import { median } from '../lib/numbers.mjs';
import { registerFixture } from './fixture.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const argv = process.argv.slice(2);
const distAt = argv.indexOf('--dist');
const DIST = distAt >= 0 ? argv[distAt + 1] : join(ROOT, 'dist');
const runsAt = argv.indexOf('--runs');
const RUNS = runsAt >= 0 ? Number(argv[runsAt + 1]) : 5;
// Browser storage holds about five million characters: 1,000 employees × 36
// months of entries fit, while 5,000 employees alone nearly fill it, so the
// largest register (and the small one it is compared with) carries no entries.
const MONTHS = { 40: 36, 1000: 36, 5000: 0 };

const pad = (n) => String(n).padStart(2, '0');
const today = new Date();
const monthsBack = (k) => {
  const d = new Date(today.getFullYear(), today.getMonth() - k, 1);
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}`;
};

/** The register fixture with one payroll entry per employee and month, the current month last. */
function fixture(size, months = MONTHS[size]) {
  const entries = registerFixture(size);
  const { employees } = JSON.parse(entries.fendral_db_v3);
  const list = [];
  for (let k = months - 1; k >= 0; k--) {
    const period = monthsBack(k);
    for (const e of employees) list.push({ id: e.id * 100 + k, employeeId: e.id, period, salary: 2100, advance: 840, vacation: 0, severance: 0 });
  }
  return { ...entries, tarvo_financial_entries: JSON.stringify(list) };
}

async function seededTab(context, url, entries, module, page) {
  const tab = await context.newPage();
  const place = { tarvo_current_module: module, tarvo_current_page: page };
  await tab.addInitScript((items) => {
    if (sessionStorage.getItem('bench-seeded')) return;
    sessionStorage.setItem('bench-seeded', '1');
    localStorage.clear();
    for (const [key, value] of Object.entries(items)) {
      try {
        localStorage.setItem(key, value);
      } catch (e) {
        sessionStorage.setItem('bench-seed-failed', `${key}: ${e}`);
      }
    }
  }, { ...place, ...entries });
  await tab.goto(`${url}/`, { waitUntil: 'commit' });
  return tab;
}

// A seed that does not fit browser storage would measure an empty register.
async function checkSeed(tab) {
  const failed = await tab.evaluate(() => sessionStorage.getItem('bench-seed-failed'));
  if (failed) throw new Error(`the fixture does not fit browser storage: ${failed}`);
}

// The page is open when its header and first content are on screen and the next frame is painted.
const opened = (tab) =>
  tab.waitForFunction(() => {
    if (document.querySelector('[aria-label="Carregando página"], [aria-label="Carregando"]')) return false;
    const main = document.querySelector('main');
    if (!main || !main.querySelector('h1, h2') || !main.querySelector('article, tbody tr td, section, .grid-cols-7 > *')) return false;
    return performance.now();
  }, null, { polling: 'raf', timeout: 120_000 }).then((h) => h.jsonValue());

async function openTime(context, url, entries, module, page) {
  const times = [];
  const tab = await seededTab(context, url, entries, module, page);
  await opened(tab);
  await checkSeed(tab);
  for (let run = 0; run < RUNS; run++) {
    await tab.reload({ waitUntil: 'commit' });
    times.push(await opened(tab));
  }
  await tab.close();
  return median(times);
}

async function keystroke(context, url, entries) {
  const tab = await seededTab(context, url, entries, 'finance', 'Cadastros');
  const input = tab.locator('article').first().locator('input[inputmode="decimal"]').first();
  await input.waitFor({ timeout: 120_000 });
  await checkSeed(tab);
  await input.focus();
  const times = [];
  for (let run = -3; run < RUNS * 2; run++) {
    const ms = await tab.evaluate((value) => new Promise((resolve) => {
      const field = document.activeElement;
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
      const start = performance.now();
      setValue.call(field, value);
      field.dispatchEvent(new Event('input', { bubbles: true }));
      requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
    }), String(2000 + run + 3));
    if (run >= 0) times.push(ms);
  }
  await tab.close();
  return median(times);
}

const PAGES = [
  ['people', 'Visão geral'], ['people', 'Funcionários'], ['people', 'Ocorrências'], ['people', 'Relatórios'],
  ['transit', 'Visão geral'], ['transit', 'Recargas'], ['transit', 'Calendário'], ['transit', 'Relatórios'],
  ['finance', 'Dashboard'], ['finance', 'Cadastros'], ['finance', 'Bonificação'], ['finance', 'Impostos'], ['finance', 'Relatórios'],
  ['administrative', 'Salário'],
];

if (distAt < 0 && (argv.includes('--build') || !existsSync(join(DIST, 'index.html')))) execFileSync('npm', ['run', 'build'], { cwd: ROOT, stdio: 'inherit' });

const double = await startDouble({ host: '127.0.0.1', staticDir: DIST });
const browser = await launchChromium(double.url);
const { context } = browser;
const data = { 40: fixture(40), 1000: fixture(1000), 5000: fixture(5000), '40 × 0': fixture(40, 0) };
const out = { runs: RUNS, keystroke: {}, open: {} };
const verdict = (ratio, limit) => `${ratio.toFixed(2)}× (limit ${limit}×) ${ratio <= limit ? '✓' : '✗'}`;
try {
  console.log(`headless chromium, local mode, payroll entries of 36 months (none with 5,000 employees), medians over ${RUNS} runs`);
  for (const size of [40, 1000]) out.keystroke[size] = await keystroke(context, double.url, data[size]);
  const k = out.keystroke;
  console.log(`"Cadastros" keystroke: 40 ${k[40].toFixed(1)} ms · 1,000 ${k[1000].toFixed(1)} ms (limit 50 ms) ${k[1000] <= 50 ? '✓' : '✗'} · ratio ${verdict(k[1000] / k[40], 3)}`);
  for (const size of [1000, 5000]) {
    const cadastros = await openTime(context, double.url, data[size], 'finance', 'Cadastros');
    const register = await openTime(context, double.url, data[size], 'people', 'Funcionários');
    out.open[`cadastros ${size}`] = { cadastros, register };
    console.log(`open "Cadastros" with ${size} employees: ${cadastros.toFixed(0)} ms · register ${register.toFixed(0)} ms · ratio ${verdict(cadastros / register, 1.5)}`);
  }
  for (const [module, page] of PAGES) {
    const small = await openTime(context, double.url, data['40 × 0'], module, page);
    const large = await openTime(context, double.url, data[5000], module, page);
    out.open[`${module} ${page}`] = { small, large };
    console.log(`open ${module} › ${page} (no entries): 40 ${small.toFixed(0)} ms · 5,000 ${large.toFixed(0)} ms · ratio ${verdict(large / small, 3)}`);
  }
} finally {
  await browser.close();
  await double.close();
}
mkdirSync(join(ROOT, 'bench', 'results'), { recursive: true });
writeFileSync(join(ROOT, 'bench', 'results', 'pages.json'), `${JSON.stringify(out, null, 2)}\n`);
