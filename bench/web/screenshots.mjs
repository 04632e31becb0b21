#!/usr/bin/env node
// Screenshots of every page and the main dialogs, light and dark, at
// 1440×900, 1024×768 and 900×600, with a register of 40 employees; prints per
// page the boxes that scroll sideways and the texts below the contrast they
// need. At 1024×768, the smallest window the office uses, everything must fit:
// the run lists every cut text, column hidden under the pinned actions column
// and overlapping control, and exits with status 1 when there is any.
// With --check (the test command) it only checks 1024×768 and takes no
// screenshots.
//   node bench/web/screenshots.mjs [--check] [out-dir] [filter]
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { startDouble } from '../../tests/api-double/server.mjs';
import { measureContrast } from '../../tests/e2e/contrast.mjs';
import { layoutProblems } from './layoutProblems.mjs';
import { launchChromium } from '../../tests/chromium.mjs';
import { registerFixture } from './fixture.mjs';

const check = process.argv.includes('--check');
const [outArg, only] = process.argv.slice(2).filter((a) => a !== '--check');
const out = outArg || 'bench/results/screenshots';
if (!check) mkdirSync(out, { recursive: true });
const PAGES = [
  ['people', 'Visão geral'], ['people', 'Ocorrências'], ['people', 'Funcionários'], ['people', 'Relatórios'], ['people', 'Configurações'],
  ['transit', 'Visão geral'], ['transit', 'Funcionários'], ['transit', 'Recargas'], ['transit', 'Calendário'], ['transit', 'Relatórios'],
  ['finance', 'Dashboard'], ['finance', 'Funcionários'], ['finance', 'Cadastros'], ['finance', 'Bonificação'], ['finance', 'Impostos'], ['finance', 'Relatórios'],
  ['administrative', 'Funcionários'], ['administrative', 'Salário'], ['administrative', 'Adiantamento'], ['administrative', 'Advertência'],
  ['administrative', 'Recibo'], ['administrative', 'Frente de Caixa'], [null, 'Módulos'],
];
/** The window every page and dialog must fit. */
const CHECKED = [1024, 768];
// Dialogs, each opened from its page by the button named here.
const DIALOGS = [
  ['people', 'Visão geral', 'Experiências vencendo'], ['people', 'Visão geral', 'Editar RH'], ['people', 'Funcionários', 'Visualizar'],
  ['people', 'Funcionários', 'Demitir funcionário'], ['people', 'Ocorrências', 'Faltas'], ['transit', 'Visão geral', 'Marcar recarga'],
  ['transit', 'Recargas', 'Marcar como recarregado'],
];
const fixture = registerFixture(40);
const double = await startDouble({ host: '127.0.0.1', staticDir: new URL('../../dist', import.meta.url).pathname });
const browser = await launchChromium(double.url, { args: ['--lang=pt-BR'] });
const { context } = browser;
const unfit = [];
try {
  const shots = [...PAGES, ...DIALOGS];
  for (const theme of ['light', 'dark']) for (const [w, h] of check ? [CHECKED] : [[1440, 900], CHECKED, [900, 600]]) for (const [module, name, opener] of shots) {
    const tag = `${theme}-${w}-${module ?? 'picker'}-${name.replace(/\s/g, '_')}${opener ? `-dialog-${opener.replace(/\s/g, '_')}` : ''}`;
    if (only && !tag.includes(only)) continue;
    const page = await context.newPage();
    await page.setViewportSize({ width: w, height: h });
    await page.addInitScript(([f, theme, module, name]) => {
      localStorage.clear();
      for (const [k, v] of Object.entries(f)) localStorage.setItem(k, v);
      localStorage.setItem('fendral_theme', theme);
      if (module) {
        localStorage.setItem('tarvo_current_module', module);
        localStorage.setItem('tarvo_current_page', name);
      }
    }, [fixture, theme, module, name]);
    await page.goto(`${double.url}/`);
    await page.waitForTimeout(700);
    if (opener) {
      await page.getByRole('button', { name: opener }).first().click();
      await page.getByRole('dialog').waitFor();
      await page.waitForTimeout(500);
    }
    const overflow = await page.evaluate(() =>
      [...document.querySelectorAll('section, .rounded-2xl, .overflow-x-auto')]
        .filter((e) => e.scrollWidth > e.clientWidth + 1)
        .map((e) => `${e.tagName}.${String(e.className).slice(0, 40)} ${e.scrollWidth}>${e.clientWidth}`)
        .slice(0, 5));
    console.log(tag, overflow.join(' | '));
    if (w === CHECKED[0] && h === CHECKED[1]) {
      for (const problem of await page.evaluate(layoutProblems)) {
        unfit.push(`${tag}: ${problem}`);
        console.log(`   NÃO CABE: ${problem}`);
      }
    }
    if (check) {
      await page.close();
      continue;
    }
    for (const c of await page.evaluate(measureContrast, { texts: 40 })) console.log(`   contrast ${c.ratio} < ${c.need}: ${c.colour} ${c.tag} "${c.text}"`);
    await page.screenshot({ path: join(out, `${tag}.png`), fullPage: false });
    // The long table, cut to its first rows so it can be read.
    const section = page.locator('section').filter({ has: page.getByRole('heading', { name: 'Controle do quadro' }) });
    if ((await section.count()) === 1) {
      const box = await section.boundingBox();
      await page.screenshot({ path: join(out, `${tag}-table.png`), fullPage: true, clip: { x: 0, y: box.y - 10, width: w, height: Math.min(box.height + 20, 700) } });
    }
    // The occurrence filters and form, with a type without and one with an extra input.
    const form = page.getByRole('form', { name: 'Registrar ocorrência' });
    if (!opener && (await form.count()) === 1) {
      for (const type of ['Falta', 'Atestado']) {
        await form.locator('select').selectOption(type);
        const top = await page.getByLabel('Mês').boundingBox();
        const box = await form.boundingBox();
        await page.screenshot({ path: join(out, `${tag}-form-${type}.png`), fullPage: true, clip: { x: 0, y: top.y - 60, width: w, height: box.y + box.height - top.y + 80 } });
      }
    }
    await page.close();
  }
} finally {
  await browser.close();
  await double.close();
}
if (unfit.length) {
  console.error(`\n${unfit.length} problema(s) de layout em ${CHECKED.join('×')}:`);
  for (const line of unfit) console.error(`  ${line}`);
  process.exit(1);
}
