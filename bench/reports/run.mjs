#!/usr/bin/env node
// Report export benchmark: 2,000 rows as PDF and as XLSX, for the transit
// reports (2,000 plan rows) and the HR reports (the "Completo" section with
// 2,000 occurrences), timed in headless Chromium, where the pages run.
//   node bench/reports/run.mjs [--runs N] [--keep]
// Bundles the builders from web/ with rolldown (the bundler vite uses) and
// serves the bundle and the logo to a blank page. One run = load the logo as
// the pages do (fetch, shrink) + build the document + its bytes. One warm-up,
// then the median of N runs. Aim: at most 2 s per document, and a PDF at
// most 1.2× the same file with its streams deflated at zlib's best level. Results go to
// bench/results/reports.json; with --keep the last file of each case too.
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'rolldown';
import { launchChromium } from '../../tests/chromium.mjs';
import { streamSizes } from './pdfStreams.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
const ROOT = join(HERE, '..', '..');
const RESULTS = join(ROOT, 'bench', 'results');
const ORIGIN = 'http://bench.localhost';
const argv = process.argv.slice(2);
const runsAt = argv.indexOf('--runs');
const RUNS = runsAt >= 0 ? Number(argv[runsAt + 1]) : 7;
const KEEP = argv.includes('--keep');
const ROWS = 2000;
const AIM_MS = 2000;
const SIZE_AIM = 1.2;

async function bundle() {
  const dir = mkdtempSync(join(tmpdir(), 'reports-bench-'));
  await build({
    input: join(HERE, 'entry.ts'),
    platform: 'browser',
    output: { dir, format: 'esm', entryFileNames: 'bench.js', chunkFileNames: '[name]-[hash].js' },
    logLevel: 'silent',
    write: true,
  });
  return dir;
}

const pad = (n) => String(n).padStart(2, '0');
const STATUSES = ['Próximo', 'Pendente', 'Atrasado', 'Recarregado', 'Recarregado atrasado'];
const TYPES = ['Falta', 'Atestado', 'Atraso', 'Vale', 'Férias', 'Feriado trabalhado', 'Aviso'];

function employees(count) {
  return Array.from({ length: count }, (_, i) => ({
    id: 1_600_000_000_000 + i,
    employee: `Funcionário ${String(i).padStart(4, '0')} da Silva`,
    cpf: `${String(100 + (i % 900))}.${String(i).padStart(3, '0').slice(-3)}.000-00`,
    role: ['Operador de caixa', 'Repositor', 'Açougueiro', 'Gerente'][i % 4],
    store: `Loja ${pad(i % 12)}`,
    hiredAt: '2022-01-10',
    receivesTransit: i % 3 !== 0,
    cardType: 'Rodalto',
    ...(i % 4 === 0 ? { secondCardType: 'Ótimo' } : {}),
  }));
}

function planRows(count) {
  return employees(count).map((e, i) => {
    const day = 1 + (i % 28);
    const recharged = i % 5 >= 3;
    return {
      ...e,
      advance: 2 + (i % 4),
      rechargeDate: `2026-03-${pad(day)}`,
      creditDate: `2026-03-${pad(Math.min(28, day + 3))}`,
      status: STATUSES[i % 5],
      ...(recharged ? { completedDate: `2026-03-${pad(day)}`, chargedDays: 22, periodCompletionId: i } : {}),
      cardAmount: 99 + (i % 7),
      amount: 99 + (i % 7) + (i % 4 === 0 ? 126.5 : 0),
    };
  });
}

function occurrences(staff, count) {
  return Array.from({ length: count }, (_, i) => ({
    id: 1_700_000_000_000 + i,
    employeeId: staff[i % staff.length].id,
    type: TYPES[i % TYPES.length],
    date: `2026-03-${pad(1 + (i % 28))}`,
    ...(i % 7 === 4 || i % 7 === 6 ? { endDate: `2026-04-${pad(1 + (i % 20))}` } : {}),
    ...(i % 7 === 1 ? { days: 1 + (i % 3) } : {}),
    ...(i % 7 === 2 ? { hours: 0, minutes: 15 } : {}),
    ...(i % 7 === 3 ? { amount: 50 + (i % 10) } : {}),
    note: '',
  }));
}

const dir = await bundle();
const staff = employees(400);
const data = { rows: planRows(ROWS), staff, items: occurrences(staff, ROWS) };
const { context, close } = await launchChromium(ORIGIN);
// Registered after the launcher's own rule, so it is asked first.
await context.route('**/*', (route) => {
  const url = new URL(route.request().url());
  if (url.origin !== ORIGIN) return route.fallback();
  if (url.pathname === '/') return route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>bench</title>' });
  if (url.pathname === '/brunela-tarvo-logo.png') return route.fulfill({ contentType: 'image/png', body: readFileSync(join(ROOT, 'web/public/brunela-tarvo-logo.png')) });
  try {
    return route.fulfill({ contentType: 'text/javascript', body: readFileSync(join(dir, url.pathname.slice(1))) });
  } catch {
    return route.fulfill({ status: 404, body: '' });
  }
});
const page = context.pages()[0] ?? (await context.newPage());
await page.goto(`${ORIGIN}/`);

const CASES = [
  ['transit PDF', 'relatorio-recargas-filtrado.pdf', 'transitPdf'],
  ['transit XLSX', 'relatorio-recargas-filtrado.xlsx', 'transitXlsx'],
  ['HR PDF', 'rh-relatorios.pdf', 'hrPdf'],
  ['HR XLSX', 'rh-relatorios.xlsx', 'hrXlsx'],
];
const results = { runs: RUNS, rows: ROWS, browser: context.browser()?.version() ?? 'chromium', aimMs: AIM_MS, cases: [] };
mkdirSync(RESULTS, { recursive: true });
console.log(`${ROWS} rows, median of ${RUNS} runs in headless Chromium (aim ≤ ${AIM_MS} ms)`);
try {
  for (const [name, file, builder] of CASES) {
    const out = await page.evaluate(
      async ({ builder, data, runs, rows }) => {
        const b = await import('/bench.js');
        if (b.hrSections(data.staff, data.items, ['Completo'])[0].rows.length !== rows) throw new Error('the HR case does not hold all rows');
        const run = async () => {
          const logo = await b.loadLogo();
          return builder.startsWith('hr') ? b[builder](data.staff, data.items, ['Completo'], logo) : b[builder](data.rows, logo);
        };
        await run();
        const times = [];
        let bytes;
        for (let i = 0; i < runs; i += 1) {
          const start = performance.now();
          bytes = await run();
          times.push(performance.now() - start);
        }
        times.sort((x, y) => x - y);
        const mid = times.length >> 1;
        const median = times.length % 2 ? times[mid] : (times[mid - 1] + times[mid]) / 2;
        let binary = '';
        for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        return { median, base64: btoa(binary) };
      },
      { builder, data, runs: RUNS, rows: ROWS },
    );
    const bytes = Buffer.from(out.base64, 'base64');
    const ratio = out.median / AIM_MS;
    results.cases.push({ name, medianMs: Math.round(out.median), bytes: bytes.length, ratioToAim: Number(ratio.toFixed(3)) });
    console.log(`${name.padEnd(13)} ${String(Math.round(out.median)).padStart(6)} ms   ${(bytes.length / 1024).toFixed(0).padStart(5)} KiB   ${(ratio * 100).toFixed(0)}% of aim${ratio > 1 ? '  ABOVE AIM' : ''}`);
    if (file.endsWith('.pdf')) {
      // Against the same file with every stream deflated at zlib's best level; aim ≤ 1.2×.
      const size = streamSizes(bytes);
      const sizeRatio = size.bytes / size.best;
      Object.assign(results.cases.at(-1), { streamsDeflatedBytes: size.best, undeflatedBytes: size.plain, sizeRatio: Number(sizeRatio.toFixed(3)) });
      const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
      console.log(`${''.padEnd(13)} size ${kib(size.bytes)} vs ${kib(size.best)} with its ${size.streams} streams deflated: ${sizeRatio.toFixed(2)}× (aim ≤ ${SIZE_AIM}×)${sizeRatio > SIZE_AIM ? '  ABOVE AIM' : ''}; ${kib(size.plain)} undeflated`);
    }
    if (KEEP) writeFileSync(join(RESULTS, file), bytes);
  }
  writeFileSync(join(RESULTS, 'reports.json'), `${JSON.stringify(results, null, 2)}\n`);
} finally {
  await close();
  rmSync(dir, { recursive: true, force: true });
}
