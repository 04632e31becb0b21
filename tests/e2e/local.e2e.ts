// Local mode: the built site on 127.0.0.1, no server, the built-in administrator.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { launchBrowser, serveSite, type Browser, type ServedSite } from './browser.ts';

const PICKER_HEADING = 'O que você deseja acessar?';

let site: ServedSite;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  site = await serveSite('local');
});
afterAll(() => site?.close());

beforeEach(async () => {
  site.double.control.reset();
  browser = await launchBrowser([site.url]);
  page = browser.page;
});
afterEach(() => browser?.close());

const sidebar = () => page.getByRole('complementary', { name: 'Menu lateral' });
const moduleCards = () => page.getByTestId('module-grid').getByRole('heading', { level: 3 });
const currentEntry = () => sidebar().locator('[aria-current="page"]');

async function openPicker() {
  await page.goto(`${site.url}/`);
  await page.getByRole('heading', { name: PICKER_HEADING }).waitFor();
}

describe('local mode', () => {
  it('opens on the module picker with the four modules, and sends no API request', async () => {
    await openPicker();
    expect(await moduleCards().allTextContents()).toEqual([
      'Gestão de Pessoas',
      'Gestão de Cartões de Passagem',
      'Gestão Financeira',
      'Administrativo',
    ]);
    expect(site.double.control.log().filter((r) => r.path.startsWith('/api/'))).toEqual([]);
  });

  it('goes into a module and its pages, resumes the stored place after a reload, and goes back', async () => {
    await openPicker();
    await page.getByRole('button', { name: /Gestão de Pessoas/ }).click();
    await expect.poll(() => currentEntry().textContent()).toBe('Visão geral');

    await sidebar().getByRole('button', { name: 'Ocorrências' }).click();
    await expect.poll(() => currentEntry().textContent()).toBe('Ocorrências');

    await page.reload();
    await expect.poll(() => currentEntry().textContent()).toBe('Ocorrências');
    expect(await page.evaluate(() => [localStorage.getItem('tarvo_current_module'), localStorage.getItem('tarvo_current_page')]))
      .toEqual(['people', 'Ocorrências']);

    await sidebar().getByRole('button', { name: 'Trocar de módulo' }).click();
    await page.getByRole('heading', { name: PICKER_HEADING }).waitFor();
    await page.reload();
    await page.getByRole('heading', { name: PICKER_HEADING }).waitFor();

    await page.getByRole('button', { name: /Gestão Financeira/ }).click();
    await expect.poll(() => currentEntry().textContent()).toBe('Dashboard');
  });

  it('signs out to the sign-in screen, stays signed out after a reload, and signs in again', async () => {
    await openPicker();
    await page.getByRole('button', { name: /Gestão de Cartões de Passagem/ }).click();
    await sidebar().getByRole('button', { name: /Administrador/ }).click();
    await page.getByRole('button', { name: 'Sair do sistema' }).click();
    await page.getByRole('heading', { name: 'Acesse sua conta' }).waitFor();

    await page.reload();
    await page.getByRole('heading', { name: 'Acesse sua conta' }).waitFor();
    expect(await page.getByRole('checkbox').count()).toBe(0);

    await page.getByLabel('Usuário').fill('qualquer');
    await page.getByLabel('Senha').fill('x');
    await page.getByRole('button', { name: 'Entrar' }).click();
    await page.getByRole('heading', { name: PICKER_HEADING }).waitFor();
    // Signing in again brings the built-in administrator back with all modules.
    expect(await moduleCards().count()).toBe(4);
    expect(await page.evaluate(() => localStorage.getItem('fendral_session'))).toBe('1');
    expect(site.double.control.log().filter((r) => r.path.startsWith('/api/'))).toEqual([]);
  });
});
