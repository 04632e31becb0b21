// Several office computers share one server: two browsers with their own
// profiles stand for two computers working on the API double's document.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { launchBrowser, serveSite, type Browser, type ServedSite } from './browser.ts';

let site: ServedSite;
const browsers: Browser[] = [];

beforeAll(async () => {
  site = await serveSite('server');
});
afterAll(() => site?.close());
beforeEach(() => site.double.control.reset());
afterEach(async () => {
  while (browsers.length) await browsers.pop()?.close();
});

// Complete records: the frame completes missing sexes (a save of its own) on opening.
const person = {
  role: 'Caixa', hiredAt: '2024-02-01', cardType: 'Rodalto', cardDailyFare: 4.5, advance: 3, rechargeDate: '2026-01-05',
  scheduleType: '6x1', workDays: [1, 2, 3, 4, 5], receivesTransit: true, active: true, employmentStatus: 'Ativo',
};
const ANA = { ...person, id: 1, employee: 'Ana Souza', cpf: '111.111.111-11', store: 'Loja Centro', gender: 'Feminino' };
const BRUNO = { ...person, id: 2, employee: 'Bruno Lima', cpf: '222.222.222-22', store: 'Loja Norte', gender: 'Masculino', role: 'Repositor' };

/** Puts two employees and fields this version does not know into the server's document. */
async function seedServer() {
  const login = await fetch(`${site.url}/api/auth/login`, {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ username: 'admin', password: 'admin123' }),
  });
  const cookie = (login.headers.get('set-cookie') ?? '').split(';')[0];
  const doc = await (await fetch(`${site.url}/api/state`, { headers: { cookie } })).json();
  const seeded = { ...doc, employees: [ANA, BRUNO], auditTrail: { kept: true }, settings: { ...doc.settings, futureSetting: 'mantido' } };
  const put = await fetch(`${site.url}/api/state`, { method: 'PUT', headers: { cookie, 'Content-Type': 'application/json' }, body: JSON.stringify(seeded) });
  expect(put.status).toBe(200);
}

const serverState = () => site.double.control.state() as unknown as Record<string, unknown> & { employees: Array<Record<string, unknown>> };
const serverEmployee = (id: number) => serverState().employees.find((e) => e.id === id) ?? {};
const puts = () => site.double.control.log().filter((r) => r.method === 'PUT' && r.path === '/api/state');
const row = (page: Page, name: string) => page.getByRole('row').filter({ hasText: name });

/** A computer whose user has signed in and opened the employee register. */
async function computer(): Promise<Page> {
  const browser = await launchBrowser([site.url]);
  browsers.push(browser);
  const { page } = browser;
  page.on('dialog', (dialog) => void dialog.accept());
  await page.goto(`${site.url}/`);
  await page.evaluate(() => {
    localStorage.setItem('tarvo_current_module', 'people');
    localStorage.setItem('tarvo_current_page', 'Funcionários');
  });
  await signIn(page);
  await page.getByRole('heading', { name: 'Funcionários', level: 1 }).waitFor();
  await row(page, 'Bruno Lima').waitFor();
  return page;
}

async function signIn(page: Page) {
  await page.getByLabel('Usuário').fill('admin');
  await page.getByLabel('Senha').fill('admin123');
  await page.getByRole('button', { name: 'Entrar' }).click();
}

const markCritical = (page: Page, name: string) => row(page, name).getByRole('button', { name: 'Marcar crítico' }).click();

describe('state document shared by two computers', () => {
  it('opening does not save; edits of two employees on two computers both survive', async () => {
    await seedServer();
    const first = await computer();
    const second = await computer();
    await first.waitForTimeout(1500);
    expect(puts()).toHaveLength(1); // only the seeding one: opening sends nothing

    await markCritical(first, 'Ana Souza');
    await expect.poll(() => serverEmployee(1).experienceCritical).toBe(true);
    // The second computer still holds the older revision: its save is merged, not refused.
    await markCritical(second, 'Bruno Lima');
    await expect.poll(() => serverEmployee(2).experienceCritical).toBe(true);
    expect(serverEmployee(1).experienceCritical).toBe(true);
    await row(second, 'Ana Souza').getByRole('button', { name: 'Retirar crítico' }).waitFor();
    expect(await second.getByText('Os dados ainda não foram salvos:').count()).toBe(0);
    // What this version does not know went back unchanged.
    expect(serverState()).toMatchObject({ auditTrail: { kept: true }, settings: { futureSetting: 'mantido' } });
  });

  it('the same employee changed on both computers keeps the server\'s version and says which change was not applied', async () => {
    await seedServer();
    const first = await computer();
    const second = await computer();
    await markCritical(first, 'Ana Souza');
    await expect.poll(() => serverEmployee(1).experienceCritical).toBe(true);

    await row(second, 'Ana Souza').getByRole('button', { name: 'Demitir funcionário' }).click();
    await second.getByRole('dialog', { name: 'Demitir funcionário' }).getByRole('button', { name: 'Confirmar desligamento' }).click();
    await second.getByText(/estas suas não foram aplicadas: cadastro de Ana Souza\./).waitFor();
    expect(serverEmployee(1)).toMatchObject({ experienceCritical: true });
    expect(serverEmployee(1).terminationDate).toBeUndefined();
  });

  it('keeps an edit made 300 ms before a reload, even when the save sent on leaving fails', async () => {
    await seedServer();
    const page = await computer();
    site.double.control.switch({ path: '/api/state', method: 'PUT', mode: 'fail', status: 502, times: 1 });
    await markCritical(page, 'Ana Souza');
    await page.waitForTimeout(300);
    await page.reload();
    await row(page, 'Ana Souza').getByRole('button', { name: 'Retirar crítico' }).waitFor();
    await expect.poll(() => serverEmployee(1).experienceCritical).toBe(true);
  });

  it('signs out only after the pending save went out', async () => {
    await seedServer();
    const page = await computer();
    await markCritical(page, 'Bruno Lima');
    await page.locator('button.sidebar-user').click();
    await page.getByRole('button', { name: /Sair do sistema/ }).click();
    await page.getByRole('heading', { name: 'Acesse sua conta' }).waitFor();
    const log = site.double.control.log().map((r) => `${r.method} ${r.path}`);
    expect(log.lastIndexOf('PUT /api/state')).toBeLessThan(log.lastIndexOf('POST /api/auth/logout'));
    expect(serverEmployee(2).experienceCritical).toBe(true);
  });

  it('after the session ended keeps the edit and saves it once the user signed in again', async () => {
    await seedServer();
    const page = await computer();
    site.double.control.expireSessions();
    await markCritical(page, 'Ana Souza');
    await page.getByText('Sua sessão expirou.', { exact: false }).waitFor();
    await page.getByRole('button', { name: 'Entrar novamente' }).click();
    await signIn(page);
    await row(page, 'Ana Souza').getByRole('button', { name: 'Retirar crítico' }).waitFor();
    await expect.poll(() => serverEmployee(1).experienceCritical).toBe(true);
  });

  it('a stalled save gives way after the deadline and shows the banner; the next one goes through', async () => {
    await seedServer();
    const browser = await launchBrowser([site.url]);
    browsers.push(browser);
    const { page } = browser;
    await page.clock.install();
    await page.goto(`${site.url}/`);
    await page.evaluate(() => {
      localStorage.setItem('tarvo_current_module', 'people');
      localStorage.setItem('tarvo_current_page', 'Funcionários');
    });
    await signIn(page);
    await row(page, 'Ana Souza').waitFor();
    site.double.control.switch({ path: '/api/state', method: 'PUT', mode: 'stall-after-headers', times: 1 });
    await markCritical(page, 'Ana Souza');
    await expect.poll(() => puts().length).toBe(2);
    await page.clock.fastForward('00:31');
    await page.getByText('O servidor não respondeu a tempo.', { exact: false }).waitFor();
    await markCritical(page, 'Bruno Lima');
    await expect.poll(() => serverEmployee(2).experienceCritical).toBe(true);
    expect(serverEmployee(1).experienceCritical).toBe(true);
    await page.getByText('Os dados ainda não foram salvos:').waitFor({ state: 'detached' });
  });
});

describe('loading the document', () => {
  it('keeps the loading screen until the document arrives, and blocks editing while it cannot be loaded', async () => {
    await seedServer();
    const browser = await launchBrowser([site.url]);
    browsers.push(browser);
    const { page } = browser;
    // Refused before the sign-in and once more after it.
    site.double.control.switch({ path: '/api/state', method: 'GET', mode: 'fail', status: 502, times: 2 });
    await page.goto(`${site.url}/`);
    await signIn(page);
    await page.getByRole('heading', { name: 'Não foi possível carregar os dados do servidor' }).waitFor();
    expect(await page.getByRole('heading', { name: 'O que você deseja acessar?' }).count()).toBe(0);

    site.double.control.switch({ path: '/api/state', method: 'GET', mode: 'delay', ms: 1500, times: 1 });
    await page.getByRole('button', { name: 'Recarregar dados' }).click();
    await page.getByRole('status', { name: 'Carregando' }).waitFor();
    await page.getByRole('heading', { name: 'O que você deseja acessar?' }).waitFor();
    await page.waitForTimeout(1000);
    expect(puts()).toHaveLength(1); // nothing but the seeding save
  });
});
