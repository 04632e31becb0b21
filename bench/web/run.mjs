#!/usr/bin/env node
// Web start-up benchmark.
//   node bench/web/run.mjs [--runs N] [--build]
// 1. gzip size of the initial script of dist/: the entry chunk of index.html plus
//    every chunk it imports statically (dynamic imports load on demand and are left out).
// 2. Time from navigation to the module picker in headless chromium, local mode,
//    first start on an empty profile; median over N runs.
// Results also go to bench/results/web.json.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, posix } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { launchChromium } from '../../tests/chromium.mjs';
import { startDouble } from '../../tests/api-double/server.mjs';
import { median } from '../lib/numbers.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const DIST = join(ROOT, 'dist');
const PICKER_HEADING = 'O que você deseja acessar?';
const LIMIT_KB = 250;

const argv = process.argv.slice(2);
const runsAt = argv.indexOf('--runs');
const RUNS = runsAt >= 0 ? Number(argv[runsAt + 1]) : 9;


/** Relative module specifiers of the static imports and re-exports of a built chunk. */
export function staticImports(code) {
  const found = new Set();
  // `import(` is excluded by the character class, so dynamic imports never match.
  const pattern = /\b(?:import|export)\s*(?:[^"'`()]*?\bfrom\s*)?["'`](\.{1,2}\/[^"'`]+)["'`]/g;
  for (const match of code.matchAll(pattern)) found.add(match[1]);
  return [...found];
}

function initialScript() {
  const html = readFileSync(join(DIST, 'index.html'), 'utf8');
  const entry = html.match(/<script[^>]*type="module"[^>]*src="([^"]+)"/)?.[1];
  if (!entry) throw new Error('dist/index.html has no module script');
  const seen = new Set();
  const queue = [posix.normalize(entry.replace(/^\.?\//, ''))];
  while (queue.length) {
    const file = queue.shift();
    if (seen.has(file)) continue;
    seen.add(file);
    const code = readFileSync(join(DIST, file), 'utf8');
    for (const target of staticImports(code)) queue.push(posix.normalize(posix.join(posix.dirname(file), target)));
  }
  const files = [...seen].map((file) => {
    const bytes = readFileSync(join(DIST, file));
    return { file, bytes: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length };
  });
  return { files, gzip: files.reduce((sum, f) => sum + f.gzip, 0), raw: files.reduce((sum, f) => sum + f.bytes, 0) };
}

async function timeToPicker(url) {
  const browser = await launchChromium(new URL(url).origin);
  const { context } = browser;
  const times = [];
  try {
    // One warm-up run so the browser's own start-up is not counted.
    for (let run = 0; run <= RUNS; run++) {
      const page = await context.newPage();
      await page.goto(`${url}/`, { waitUntil: 'commit' });
      // performance.now() counts from the start of the navigation.
      const handle = await page.waitForFunction(
        (heading) => ([...document.querySelectorAll('h1')].some((h) => h.textContent === heading) ? performance.now() : false),
        PICKER_HEADING,
        { polling: 'raf', timeout: 30_000 },
      );
      const ms = await handle.jsonValue();
      if (run > 0) times.push(ms);
      // Back to a first start for the next run.
      await page.evaluate(() => localStorage.clear());
      await page.close();
    }
  } finally {
    await browser.close();
  }
  return times;
}

if (argv.includes('--build') || !existsSync(join(DIST, 'index.html'))) {
  execFileSync('npm', ['run', 'build'], { cwd: ROOT, stdio: 'inherit' });
}

const size = initialScript();
const double = await startDouble({ host: '127.0.0.1', staticDir: DIST });
let times;
try {
  times = await timeToPicker(double.url);
} finally {
  await double.close();
}

const kb = (n) => (n / 1024).toFixed(1);
console.log(`initial script: ${kb(size.gzip)} KB gzip (${kb(size.raw)} KB raw) in ${size.files.length} file(s); aim ≤ ${LIMIT_KB} KB gzip`);
for (const f of size.files) console.log(`  ${f.file}  ${kb(f.gzip)} KB gzip`);
console.log(`navigation → module picker (local mode, headless chromium): median ${median(times).toFixed(0)} ms over ${times.length} runs (min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)})`);

mkdirSync(join(ROOT, 'bench', 'results'), { recursive: true });
writeFileSync(join(ROOT, 'bench', 'results', 'web.json'), `${JSON.stringify({
  initialScriptGzipBytes: size.gzip,
  initialScriptRawBytes: size.raw,
  initialScriptFiles: size.files,
  pickerMsMedian: median(times),
  pickerMsRuns: times,
}, null, 2)}\n`);
if (size.gzip > LIMIT_KB * 1024) process.exitCode = 1;
