// The server stops while the application is open (server mode): the user
// stays inside the application, reads Portuguese, and carries on once the
// server is back, without a reload.
import { afterEach, describe, expect, it } from 'vitest';
import { startDouble, type RunningDouble } from '../api-double/server.mjs';
import { DIST, ensureBuilt, launchBrowser, type Browser } from './browser.ts';

let double: RunningDouble | null = null;
let browser: Browser | null = null;
afterEach(async () => {
  await browser?.close();
  await double?.close();
  browser = null;
  double = null;
});

const ANA = {
  id: 1, employee: 'Ana Souza', cpf: '111.111.111-11', store: 'Loja Centro', role: 'Operador de caixa', gender: 'Feminino',
  hiredAt: '2024-02-01', cardType: 'Rodalto', cardDailyFare: 4.5, advance: 3, rechargeDate: '2026-01-05',
  scheduleType: '6x1', workDays: [1, 2, 3, 4, 5], receivesTransit: true, active: true, employmentStatus: 'Ativo',
};

async function serve(port = 0): Promise<RunningDouble> {
  return startDouble({ host: '127.0.0.2', port, staticDir: DIST });
}

async function seed(site: RunningDouble) {
  const login = await fetch(`${site.url}/api/auth/login`, {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ username: 'admin', password: 'admin123' }),
  });
  const cookie = (login.headers.get('set-cookie') ?? '').split(';')[0];
  const doc = await (await fetch(`${site.url}/api/state`, { headers: { cookie } })).json();
  await fetch(`${site.url}/api/state`, { method: 'PUT', headers: { cookie, 'Content-Type': 'application/json' }, body: JSON.stringify({ ...doc, employees: [ANA] }) });
}

describe('server stopped while the application is open', () => {
  it('explains the failed save in Portuguese, keeps the application on a page change and recovers when the server is back', async () => {
    ensureBuilt();
    double = await serve();
    await seed(double);
    const url = double.url;
    const port = Number(new URL(url).port);
    browser = await launchBrowser([url]);
    const { page } = browser;
    await page.goto(`${url}/`);
    await page.evaluate(() => {
      localStorage.setItem('tarvo_current_module', 'people');
      localStorage.setItem('tarvo_current_page', 'Funcionários');
    });
    await page.getByLabel('Usuário').fill('admin');
    await page.getByLabel('Senha').fill('admin123');
    await page.getByRole('button', { name: 'Entrar' }).click();
    const row = page.getByRole('row').filter({ hasText: 'Ana Souza' });
    await row.waitFor();
    // Survives only as long as the page is not reloaded.
    await page.evaluate(() => ((window as unknown as { stillHere: boolean }).stillHere = true));

    await double.close();
    double = null;

    await row.getByRole('button', { name: 'Marcar crítico' }).click();
    const banner = page.getByRole('alert').filter({ hasText: 'Os dados ainda não foram salvos:' });
    await banner.waitFor();
    expect(await banner.textContent()).toContain('Não foi possível conectar ao servidor. Verifique sua conexão.');
    expect(await banner.textContent()).not.toMatch(/fetch|network/i);

    const sidebar = page.getByRole('complementary', { name: 'Menu lateral' });
    await sidebar.getByRole('button', { name: 'Ocorrências' }).click();
    await page.getByRole('heading', { name: 'Não foi possível carregar esta página' }).waitFor();
    const retry = page.getByRole('button', { name: 'Tentar novamente' });
    await retry.click();
    await page.getByRole('heading', { name: 'Não foi possível carregar esta página' }).waitFor();
    expect(await page.evaluate(() => (window as unknown as { stillHere?: boolean }).stillHere)).toBe(true);
    expect(page.url().startsWith(url)).toBe(true);

    double = await serve(port);
    await retry.click();
    await page.getByRole('heading', { name: 'Ocorrências mensais' }).waitFor();
    expect(await page.evaluate(() => (window as unknown as { stillHere?: boolean }).stillHere)).toBe(true);
  });
});
