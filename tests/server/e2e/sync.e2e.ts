// The browser build served by the real server on its printed address: it
// runs in server mode, signs in, and a change saved in one browser shows in
// another after a reload.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { launchBrowser, type Browser } from '../../e2e/browser.ts';
import { startRealServer, type RealServer } from './real-server.ts';

let server: RealServer;
const browsers: Browser[] = [];

beforeAll(async () => {
  server = await startRealServer();
  const setup = await server.call('POST', '/api/auth/setup', { username: 'admin', password: 'segredo-forte', fullName: 'Ana Admin' });
  expect(setup.status).toBe(200);
});
afterAll(async () => {
  await Promise.all(browsers.map((b) => b.close()));
  await server?.close();
});

async function openSignedIn(): Promise<Browser> {
  // The certificate is the self-signed one the server made on its first start.
  const browser = await launchBrowser([server.url], { ignoreHTTPSErrors: true });
  browsers.push(browser);
  const { page } = browser;
  await page.goto(`${server.url}/`);
  await page.getByRole('heading', { name: 'Acesse sua conta' }).waitFor();
  await page.getByLabel('Usuário').fill('admin');
  await page.getByLabel('Senha').fill('segredo-forte');
  await page.getByRole('button', { name: 'Entrar' }).click();
  await page.getByRole('heading', { name: 'O que você deseja acessar?' }).waitFor();
  await page.evaluate(() => {
    localStorage.setItem('tarvo_current_module', 'people');
    localStorage.setItem('tarvo_current_page', 'Configurações');
    localStorage.setItem('tarvo_settings_tab', 'lojas');
  });
  await reloadAndLoad(page);
  await page.getByLabel('Nome da nova loja').waitFor();
  return browser;
}

// Waits for the page's load of the state document after the reload.
async function reloadAndLoad(page: Page): Promise<void> {
  const loaded = page.waitForResponse((r) => r.url().endsWith('/api/state') && r.request().method() === 'GET');
  await page.reload();
  expect((await loaded).status()).toBe(200);
}

describe('browser against the real server', () => {
  it('signs in and a store added in one browser shows in another after a reload', async () => {
    expect(new URL(server.url).hostname).toBe('tarvo.localhost');
    const first = await openSignedIn();
    const second = await openSignedIn();

    await first.page.getByLabel('Nome da nova loja').fill('Loja Serra Azul');
    await first.page.getByLabel('CNPJ da nova loja').fill('12345678000190');
    await first.page.getByRole('button', { name: 'Adicionar' }).first().click();

    const admin = await server.call('POST', '/api/auth/login', { username: 'admin', password: 'segredo-forte' });
    await expect
      .poll(async () => (await server.call('GET', '/api/state', undefined, admin.cookie)).json.stores, { timeout: 15_000 })
      .toContain('Loja Serra Azul');

    // The header's store filter lists the stores of the loaded document.
    const storeOption = second.page.locator('option[value="Loja Serra Azul"]');
    expect(await storeOption.count()).toBe(0);
    await second.page.reload();
    await expect.poll(() => storeOption.count(), { timeout: 15_000 }).toBeGreaterThan(0);
    // The session cookie is HttpOnly: the page cannot read it.
    expect(await second.page.evaluate(() => document.cookie)).toBe('');
  });
});
