#!/usr/bin/env node
// Finance benchmarks.
//   node bench/finance/run.mjs [--runs N] [--build]
// 1. Aggregation: 5,000 employees with 36 months of payroll entries (180,000
//    records). One pass is what the finance pages recompute when the data or the
//    month change: the finance employee list and the cards of "Cadastros", the
//    dashboard's figures and drill-down, and the financial report's rows. The
//    rules from web/ are bundled with rolldown (the bundler vite uses).
// 2. One keystroke on "Cadastros" with 500 employees × 36 months, in headless
//    chromium on the built site (local mode): from the input event to the next
//    frame, so it includes the write of the entry, the page's render and the
//    frame's write-through of the list to browser storage.
// Medians over N runs after warm-up; results also go to bench/results/finance.json (not tracked).
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { performance } from 'node:perf_hooks';
import { build } from 'rolldown';
import { startDouble } from '../../tests/api-double/server.mjs';
import { launchChromium } from '../../tests/chromium.mjs';
import { median, monthBefore, pad } from '../lib/numbers.mjs';

// Each run starts with a collected heap, so one run's garbage (180,000-record
// copies) is not charged to the next: the command re-runs itself with --expose-gc.
if (typeof globalThis.gc !== 'function') {
  const { status } = (await import('node:child_process')).spawnSync(process.execPath, ['--expose-gc', fileURLToPath(import.meta.url), ...process.argv.slice(2)], { stdio: 'inherit' });
  process.exit(status ?? 1);
}

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const DIST = join(ROOT, 'dist');
const argv = process.argv.slice(2);
const runsAt = argv.indexOf('--runs');
const RUNS = runsAt >= 0 ? Number(argv[runsAt + 1]) : 21;
const MONTH = '2026-03';
const TODAY = '2026-03-16';
const AIM_AGGREGATION_MS = 30;
const AIM_KEYSTROKE_MS = 50;


async function loadRules() {
  const dir = mkdtempSync(join(tmpdir(), 'finance-bench-'));
  const entry = join(dir, 'entry.ts');
  const file = join(dir, 'rules.mjs');
  const from = (path) => JSON.stringify(join(ROOT, path));
  writeFileSync(entry, [
    `export { financeEmployeesOf } from ${from('web/shared/domain/derived.ts')};`,
    `export * from ${from('web/finance/payroll.ts')};`,
    `export * from ${from('web/finance/dashboard.ts')};`,
    `export * from ${from('web/finance/reports.ts')};`,
  ].join('\n'));
  await build({ input: entry, output: { file, format: 'esm' }, logLevel: 'silent', write: true });
  const rules = await import(pathToFileURL(file).href);
  rmSync(dir, { recursive: true, force: true });
  return rules;
}


/** Deterministic employees (some terminated, some hidden) and one entry per employee and month. */
function dataset(employeeCount, months) {
  const employees = [];
  const entries = [];
  let id = 1_700_000_000_000;
  for (let i = 0; i < employeeCount; i += 1) {
    const terminated = i % 25 === 0;
    const employee = {
      id: 1_600_000_000_000 + i,
      employee: `Funcionário ${i}`,
      role: ['Caixa', 'Repositor', 'Açougueiro', 'Gerente', 'Vigia'][i % 5],
      store: `Loja ${i % 12}`,
      hiredAt: '2022-01-10',
      active: !terminated,
      employmentStatus: terminated ? 'Desligado' : 'Ativo',
      ...(terminated ? { terminationDate: `${monthBefore(MONTH, i % 4)}-10` } : {}),
    };
    employees.push(employee);
    for (let k = months - 1; k >= 0; k -= 1) {
      const period = monthBefore(MONTH, k);
      entries.push({
        id: id++,
        employeeId: employee.id,
        period,
        salary: 1500 + (i % 7) * 100,
        advance: 600,
        vacation: i % 11 === 0 ? 2000 : 0,
        severance: terminated ? 3500 : 0,
        salaryPaidAt: `${period}-05`,
        advancePaidAt: `${period}-20`,
        ...(i % 97 === 0 ? { noPayments: true, noPaymentsFrom: monthBefore(MONTH, 2) } : {}),
      });
    }
  }
  return { employees, entries };
}

const ALL_TYPES = ['salary', 'advance', 'vacation', 'severance'];

/** What each finance page computes when it opens or its data change. */
const PAGES = {
  Cadastros: (rules, employees, entries) => {
    const listed = rules.financeEmployeesOf(employees, MONTH);
    const cards = rules.visibleEmployees(listed, rules.hiddenSet(entries, MONTH), '', false);
    const byEmployee = rules.monthEntries(entries, MONTH);
    return cards.filter((e) => byEmployee.has(e.id)).length;
  },
  Dashboard: (rules, employees, entries) => {
    const listed = rules.financeEmployeesOf(employees, MONTH);
    return rules.dashboardFigures(listed, entries, MONTH, TODAY).totals.total;
  },
  'Relatórios': (rules, employees, entries) => {
    const listed = rules.financeEmployeesOf(employees, MONTH);
    const stores = rules.reportStores(listed);
    const { groups, cardEntries } = rules.reportFigures(listed, entries, MONTH, stores, ALL_TYPES);
    return groups.length + cardEntries.length;
  },
};

/**
 * cold: a new list each run (as after any write, or at start), so the month is
 * gathered from the whole history again; warm: the same list again (the page
 * opened once more, a header filter changed). "all three" runs the three pages
 * one after the other on one new list. The drill-down runs when a card is
 * pressed and is timed on its own.
 */
async function measureAggregation(rules, employees, entries) {
  const timings = {};
  const time = async (name, fn) => {
    globalThis.gc();
    // The collector finishes sweeping on helper threads: let it, or the timed code pays for it.
    await new Promise((resolve) => setTimeout(resolve, 25));
    const start = performance.now();
    fn();
    const ms = performance.now() - start;
    (timings[name] ??= []).push(ms);
  };
  for (let run = -3; run < RUNS; run += 1) {
    for (const [page, compute] of Object.entries(PAGES)) {
      const list = entries.slice();
      await time(`${page} cold`, () => compute(rules, employees, list));
      await time(`${page} warm`, () => compute(rules, employees.slice(), list));
    }
    const list = entries.slice();
    await time('all three cold', () => Object.values(PAGES).forEach((compute) => compute(rules, employees, list)));
    const listed = rules.financeEmployeesOf(employees, MONTH);
    const month = rules.dashboardFigures(listed, list, MONTH, TODAY).monthEntries;
    await time('drill-down', () => rules.drillDown('total', listed, month, TODAY));
    if (run < 0) for (const name of Object.keys(timings)) timings[name] = [];
  }
  return Object.fromEntries(Object.entries(timings).map(([name, values]) => [name, median(values)]));
}

async function measureKeystroke(url, employeeCount, months) {
  const { employees, entries } = dataset(employeeCount, months);
  const { page, close } = await launchChromium(new URL(url).origin);
  try {
    await page.goto(`${url}/`);
    await page.evaluate(([db, list, month]) => {
      localStorage.setItem('fendral_db_v3', db);
      localStorage.setItem('tarvo_financial_entries', list);
      localStorage.setItem('tarvo_current_module', 'finance');
      localStorage.setItem('tarvo_current_page', 'Cadastros');
    }, [JSON.stringify({ employees, events: [] }), JSON.stringify(entries), MONTH]);
    await page.reload();
    await page.getByRole('heading', { name: 'Cadastros financeiros' }).waitFor();
    // The frame opens on the current month; the benchmark types into the data's month.
    await page.locator('input[type="month"]').fill(MONTH);
    const target = page.getByLabel('Férias de Funcionário 1', { exact: true });
    await target.waitFor();
    await target.focus();
    const times = [];
    for (let run = -3; run < RUNS; run += 1) {
      const ms = await page.evaluate((value) => new Promise((resolve) => {
        const input = document.activeElement;
        const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
        const start = performance.now();
        setValue.call(input, value);
        input.dispatchEvent(new Event('input', { bubbles: true }));
        // After the next frame has been produced.
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
      }), String(100 + run + 3));
      if (run >= 0) times.push(ms);
    }
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('tarvo_financial_entries')).length);
    if (stored !== entries.length) throw new Error(`expected ${entries.length} stored entries, found ${stored}`);
    // The frame's write-through of the same list alone (JSON text and browser storage), for the share of the page.
    const writes = [];
    for (let run = -3; run < RUNS; run += 1) {
      const ms = await page.evaluate(() => {
        const list = JSON.parse(localStorage.getItem('tarvo_financial_entries'));
        const start = performance.now();
        localStorage.setItem('tarvo_financial_entries', JSON.stringify(list));
        return performance.now() - start;
      });
      if (run >= 0) writes.push(ms);
    }
    const bytes = await page.evaluate(() => localStorage.getItem('tarvo_financial_entries').length);
    return { ms: median(times), min: Math.min(...times), max: Math.max(...times), entries: entries.length, writeThroughMs: median(writes), storedChars: bytes };
  } finally {
    await close();
  }
}

const rules = await loadRules();
const results = { runs: RUNS, node: process.version, month: MONTH, aggregation: [], keystroke: null };
for (const [employeeCount, months] of [[1000, 36], [5000, 12], [5000, 36]]) {
  const { employees, entries } = dataset(employeeCount, months);
  results.aggregation.push({ employees: employeeCount, months, entries: entries.length, medians: await measureAggregation(rules, employees, entries) });
}

if (argv.includes('--build') || !existsSync(join(DIST, 'index.html'))) {
  execFileSync('npm', ['run', 'build'], { cwd: ROOT, stdio: 'inherit' });
}
const double = await startDouble({ host: '127.0.0.1', staticDir: DIST });
try {
  results.keystroke = await measureKeystroke(double.url, 500, 36);
} finally {
  await double.close();
}

console.log(`Finance aggregation per page, ms, median of ${RUNS} runs (Node ${process.version}); aim ≤ ${AIM_AGGREGATION_MS} ms at 5000 × 36`);
const names = Object.keys(results.aggregation[0].medians);
console.log(`${'employees × months (entries)'.padEnd(30)}${names.map((n) => n.padStart(17)).join('')}`);
for (const c of results.aggregation) {
  console.log(`${`${c.employees} × ${c.months} (${c.entries})`.padEnd(30)}${names.map((n) => c.medians[n].toFixed(2).padStart(17)).join('')}`);
}
// Timings on a shared machine also count the waits for a processor: say how busy it was.
console.log(`load average while measuring: ${loadavg().map((l) => l.toFixed(1)).join(', ')} on ${cpus().length} processors`);
const find = (e, m) => results.aggregation.find((c) => c.employees === e && c.months === m).medians['all three cold'];
console.log(`growth of "all three cold" with employees (5000 / 1000, 36 months): ×${(find(5000, 36) / find(1000, 36)).toFixed(2)}; with history (36 / 12 months, 5000): ×${(find(5000, 36) / find(5000, 12)).toFixed(2)}`);
const k = results.keystroke;
console.log(`keystroke on "Cadastros" (500 employees × 36 months = ${k.entries} entries, headless chromium, input → next frame incl. write-through): median ${k.ms.toFixed(1)} ms (min ${k.min.toFixed(1)}, max ${k.max.toFixed(1)}); aim ≤ ${AIM_KEYSTROKE_MS} ms`);
console.log(`  of which the frame's write-through of the list (${(k.storedChars / 1e6).toFixed(2)} M characters to browser storage): median ${k.writeThroughMs.toFixed(1)} ms; the page's own share ≈ ${(k.ms - k.writeThroughMs).toFixed(1)} ms`);

mkdirSync(join(ROOT, 'bench', 'results'), { recursive: true });
writeFileSync(join(ROOT, 'bench', 'results', 'finance.json'), `${JSON.stringify(results, null, 2)}\n`);
