// A failing page never blanks the application: a page that throws, a date
// field passing through a five-digit year, and a page chunk that a redeploy
// removed. Local mode, on a copy of the built site that a test may change.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { cpSync, mkdtempSync, readFileSync, readdirSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { startDouble, type RunningDouble } from '../api-double/server.mjs';
import { DIST, ensureBuilt, launchBrowser, type Browser } from './browser.ts';

let siteDir: string;
let double: RunningDouble;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  ensureBuilt();
  double = await startDouble({ host: '127.0.0.1', staticDir: (siteDir = mkdtempSync(join(tmpdir(), 'e2e-site-'))) });
});
afterAll(async () => {
  await double?.close();
  rmSync(siteDir, { recursive: true, force: true });
});
beforeEach(async () => {
  rmSync(siteDir, { recursive: true, force: true });
  cpSync(DIST, siteDir, { recursive: true });
  double.control.reset();
  browser = await launchBrowser([double.url]);
  page = browser.page;
});
afterEach(() => browser?.close());

const sidebar = () => page.getByRole('complementary', { name: 'Menu lateral' });
const pageLoads = () => double.control.log().filter((r) => r.method === 'GET' && r.path === '/').length;

async function openAt(module: string | null, pageName: string | null, employees: unknown[] = []) {
  await page.addInitScript(
    ([db, mod, name]) => {
      if (localStorage.getItem('fendral_db_v3')) return;
      localStorage.setItem('fendral_db_v3', db as string);
      localStorage.setItem('fendral_stores_v2', JSON.stringify(['Loja Centro']));
      if (mod) localStorage.setItem('tarvo_current_module', mod as string);
      if (name) localStorage.setItem('tarvo_current_page', name as string);
    },
    [JSON.stringify({ employees, events: [] }), module, pageName],
  );
  await page.goto(`${double.url}/`);
}

describe('error containment', () => {
  it('shows a failing page\'s error inside the shell, with a way back, also after a reload', async () => {
    // A fault in the register's code, simulated: lower-casing its search text of this record throws.
    await page.addInitScript(() => {
      const lower = String.prototype.toLowerCase;
      String.prototype.toLowerCase = function (this: string) {
        if (String(this).includes('Cargo quebrado Loja Centro')) throw new Error('falha simulada');
        return lower.call(this);
      };
    });
    const employee = { id: 1, employee: 'Ana', cpf: '', store: 'Loja Centro', role: 'Cargo quebrado' };
    await openAt('people', 'Funcionários', [employee]);
    await page.getByRole('heading', { name: 'Esta página encontrou um erro' }).waitFor();
    await sidebar().getByRole('button', { name: 'Ocorrências' }).waitFor();
    await page.reload();
    await page.getByRole('heading', { name: 'Esta página encontrou um erro' }).waitFor();
    // The way back leads to the module's start page.
    await page.getByRole('button', { name: 'Voltar ao início do módulo' }).click();
    await page.getByRole('heading', { name: 'Visão geral', level: 2 }).waitFor();
    await page.getByRole('heading', { name: 'Esta página encontrou um erro' }).waitFor({ state: 'detached' });
    // The shell and the other modules go on working.
    await sidebar().getByRole('button', { name: 'Trocar de módulo' }).click();
    await page.getByRole('heading', { name: 'Gestão de Cartões de Passagem' }).click();
    await page.getByRole('heading', { name: 'Recargas prioritárias' }).waitFor();
    expect(await page.getByRole('heading', { name: 'Esta página encontrou um erro' }).count()).toBe(0);
  });

  it('lists a record with a name of another type, and leaves out only what is not a record', async () => {
    const odd = { id: 1, employee: { nome: 'Ana' }, cpf: '', store: 'Loja Centro', role: 'Caixa' };
    const fine = { id: 2, employee: 'Bia Lima', cpf: '', store: 'Loja Centro', role: 'Caixa', hiredAt: '2024-01-01' };
    await openAt('people', 'Funcionários', [odd, null, fine]);
    await page.getByRole('row').filter({ hasText: 'Bia Lima' }).waitFor();
    await page.getByText('2 de 2 funcionário(s)').waitFor();
    expect(await page.getByRole('heading', { name: 'Esta página encontrou um erro' }).count()).toBe(0);
  });

  it('ignores a five-digit year typed in the top bar\'s date field', async () => {
    await openAt('transit', 'Visão geral');
    const field = page.getByLabel('Selecionar dia, mês e ano');
    await field.fill('2026-03-10');
    await page.getByRole('heading', { name: 'Recargas prioritárias' }).waitFor();
    // What a date field reports while a sixth year digit is typed.
    await field.evaluate((input: HTMLInputElement) => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set?.call(input, '20255-03-10');
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await page.getByRole('heading', { name: 'Recargas prioritárias' }).waitFor();
    expect(await field.inputValue()).toBe('2026-03-10');
    await sidebar().getByRole('button', { name: 'Calendário' }).click();
    await page.getByRole('heading', { name: 'Calendário', level: 2 }).waitFor();
    expect(await page.getByRole('alert').count()).toBe(0);
  });
});

describe('a page chunk removed by a redeploy', () => {
  const assets = () => join(siteDir, 'assets');
  const chunkOf = (name: string) => readdirSync(assets()).find((f) => f.startsWith(`${name}-`) && f.endsWith('.js')) as string;

  it('reloads once to fetch the new build and comes back to the same place', async () => {
    await openAt(null, null);
    await page.getByRole('heading', { name: 'O que você deseja acessar?' }).waitFor();
    // The new build: the page's chunk under another name, and an entry that points to it.
    const old = chunkOf('TransitOverviewPage');
    renameSync(join(assets(), old), join(assets(), 'TransitOverviewPage-nova.js'));
    for (const file of readdirSync(assets()).filter((f) => f.endsWith('.js'))) {
      const text = readFileSync(join(assets(), file), 'utf8');
      if (text.includes(old)) writeFileSync(join(assets(), file), text.split(old).join('TransitOverviewPage-nova.js'));
    }
    const loadsBefore = pageLoads();
    await page.getByRole('heading', { name: 'Gestão de Cartões de Passagem' }).click();
    await page.getByRole('heading', { name: 'Recargas prioritárias' }).waitFor();
    expect(pageLoads()).toBe(loadsBefore + 1);
    expect(await page.evaluate(() => localStorage.getItem('tarvo_current_module'))).toBe('transit');
  });

  it('shows the page\'s panel when the chunk is still missing after that one reload', async () => {
    await openAt(null, null);
    await page.getByRole('heading', { name: 'O que você deseja acessar?' }).waitFor();
    rmSync(join(assets(), chunkOf('TransitOverviewPage')));
    const loadsBefore = pageLoads();
    await page.getByRole('heading', { name: 'Gestão de Cartões de Passagem' }).click();
    await page.getByRole('heading', { name: 'Não foi possível carregar esta página' }).waitFor();
    expect(pageLoads()).toBe(loadsBefore + 1);
    await sidebar().getByRole('button', { name: 'Calendário' }).click();
    await page.getByRole('heading', { name: 'Calendário', level: 2 }).waitFor();
  });
});
