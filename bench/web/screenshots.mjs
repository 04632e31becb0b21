import { chromium } from 'playwright-core';
import { mkdtempSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startDouble } from '../../tests/api-double/server.mjs';
import { registerFixture } from './fixture.mjs';

const out = process.argv[2] || '/tmp/i17/shots';
const only = process.argv[3];
mkdirSync(out, { recursive: true });
const double = await startDouble({ host: '127.0.0.1', staticDir: new URL('../../dist', import.meta.url).pathname });
const pages = [
  ['people', 'Visão geral'], ['people', 'Ocorrências'], ['people', 'Funcionários'], ['people', 'Relatórios'],
  ['transit', 'Visão geral'], ['transit', 'Recargas'], ['transit', 'Calendário'], ['people', 'Configurações'], [null, null],
];
const fixture = registerFixture(40);
const context = await chromium.launchPersistentContext(mkdtempSync(join(tmpdir(), 'shots-')), {
  executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'], viewport: { width: 1440, height: 900 }, locale: 'pt-BR',
});
await context.route('**/*', (r) => (new URL(r.request().url()).origin === double.url ? r.continue() : r.abort()));
const page = context.pages()[0];
for (const theme of ['light', 'dark']) for (const [w, h] of [[1440, 900], [900, 600]]) for (const [module, name] of pages) {
  const tag = `${theme}-${w}-${module ?? 'picker'}-${(name ?? '').replace(/\s/g, '_')}`;
  if (only && !tag.includes(only)) continue;
  await page.setViewportSize({ width: w, height: h });
  await page.goto(`${double.url}/`);
  await page.evaluate(([f, theme, module, name]) => {
    localStorage.clear();
    for (const [k, v] of Object.entries(f)) localStorage.setItem(k, v);
    localStorage.setItem('fendral_theme', theme);
    if (module) { localStorage.setItem('tarvo_current_module', module); localStorage.setItem('tarvo_current_page', name); }
  }, [fixture, theme, module, name]);
  await page.reload();
  await page.waitForTimeout(700);
  const overflow = await page.evaluate(() => [...document.querySelectorAll('section, .rounded-2xl, .overflow-x-auto')].filter((e) => e.scrollWidth > e.clientWidth + 1).map((e) => `${e.tagName}.${String(e.className).slice(0, 40)} ${e.scrollWidth}>${e.clientWidth}`).slice(0, 5));
  console.log(tag, overflow.join(' | '));
  await page.screenshot({ path: join(out, `${tag}.png`), fullPage: true });
  // The long tables, cut to their first rows so they can be read.
  for (const heading of ['Controle do quadro']) {
    const section = page.locator('section').filter({ has: page.getByRole('heading', { name: heading }) });
    if ((await section.count()) !== 1) continue;
    const box = await section.boundingBox();
    await page.screenshot({ path: join(out, `${tag}-table.png`), fullPage: true, clip: { x: 0, y: box.y - 10, width: w, height: Math.min(box.height + 20, 700) } });
  }
}
await context.close();
await double.close();
