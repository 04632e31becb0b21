// Several office computers (browsers with profiles of their own) and tabs
// against the real server, every edit made through the page: a stale form, a
// crash right after a merge, two tabs without the server, one recharge marked
// on two computers and a sign-out without the server all leave the server
// with every edit or tell the user which one was not applied.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import { launchBrowser, type Browser } from '../../e2e/browser.ts';
import { startRealServer, type RealServer } from './real-server.ts';

let server: RealServer;
let admin = '';
const browsers: Browser[] = [];

beforeAll(async () => {
  server = await startRealServer();
  const setup = await server.call('POST', '/api/auth/setup', { username: 'admin', password: 'segredo-forte', fullName: 'Ana Admin' });
  expect(setup.status).toBe(200);
  admin = (await server.call('POST', '/api/auth/login', { username: 'admin', password: 'segredo-forte' })).cookie;
});
afterAll(async () => {
  await Promise.all(browsers.map((b) => b.close()));
  await server?.close();
});

const month = new Date().toISOString().slice(0, 7);
const employee = (id: number, name: string) => ({
  id, employee: name, cpf: `1234567890${id}`, role: 'Caixa', store: 'Loja Centro', hiredAt: '2025-01-10', birthDate: '1990-05-05',
  gender: 'Feminino', formalEmployment: true, receivesTransit: true, receivesCostAssistance: false, costAssistanceAmount: 0,
  cardType: 'Rodalto', card: '', cardDailyFare: 4.5, cardAmount: 135, dailyFare: 4.5, amount: 135, rechargeDate: `${month}-01`,
  creditDate: `${month}-04`, advance: 3, status: 'Pendente', scheduleType: 'Personalizada', scheduleStartDate: '2025-01-10',
  workDays: [0, 1, 2, 3, 4, 5, 6], active: true, employmentStatus: 'Ativo', experienceCritical: false, experienceDays: 90,
});

async function serverState(): Promise<Record<string, any>> {
  return (await server.call('GET', '/api/state', undefined, admin)).json;
}

/** Puts a fresh document on the server, over whatever the last test left. */
async function seed(employees = [employee(1, 'Ana Souza'), employee(2, 'Bruno Lima')]): Promise<void> {
  const current = await serverState();
  const doc = {
    revision: current.revision,
    employees,
    events: [], occurrences: [], stores: ['Loja Centro'], positions: ['Caixa', 'Gerente'], unregisteredReasons: [],
    settings: { advanceDays: 3, financialEntries: [], taxEntries: [], taxCompanies: ['Loja Centro'], companyCnpjs: {} },
  };
  expect((await server.call('PUT', '/api/state', doc, admin)).status).toBe(200);
}

/** A computer of the office: its own browser profile, signed in through the page, on `module`/`page`. */
async function computer(module: string | null, page = ''): Promise<Browser> {
  const browser = await launchBrowser([server.url], { ignoreHTTPSErrors: true });
  browsers.push(browser);
  // Leaving with unsaved changes asks; the people of these tests always leave.
  browser.context.on('page', (p) => p.on('dialog', (d) => void d.accept()));
  browser.page.on('dialog', (d) => void d.accept());
  await signIn(browser.page);
  if (module) await openAt(browser.page, module, page);
  return browser;
}

async function signIn(page: Page, username = 'admin', password = 'segredo-forte'): Promise<void> {
  await page.goto(`${server.url}/`);
  await page.getByRole('heading', { name: 'Acesse sua conta' }).waitFor();
  await page.getByLabel('Usuário').fill(username);
  await page.getByLabel('Senha').fill(password);
  await page.getByRole('button', { name: 'Entrar' }).click();
  await page.getByRole('heading', { name: 'O que você deseja acessar?' }).waitFor();
}

async function openAt(page: Page, module: string, name: string): Promise<void> {
  await page.evaluate(([m, p]) => {
    localStorage.setItem('tarvo_current_module', m);
    localStorage.setItem('tarvo_current_page', p);
    localStorage.setItem('tarvo_settings_tab', 'geral');
  }, [module, name]);
  const loaded = page.waitForResponse((r) => r.url().endsWith('/api/state') && r.request().method() === 'GET');
  await page.reload();
  expect((await loaded).status()).toBe(200);
}

/** Signs out from the module picker or the sidebar, accepting the question about unsent changes. */
async function signOut(page: Page): Promise<void> {
  const picker = page.getByRole('button', { name: 'Trocar de módulo' });
  if (await picker.count()) await picker.click();
  await page.getByRole('button', { name: 'Sair', exact: true }).click();
  await page.getByRole('heading', { name: 'Acesse sua conta' }).waitFor();
}

/** Adds a name on the settings page's list with that placeholder ("Novo cargo", "Novo motivo"). */
async function addName(page: Page, placeholder: string, name: string): Promise<void> {
  const input = page.getByPlaceholder(placeholder);
  await input.fill(name);
  await input.press('Enter');
  await page.getByText(name, { exact: true }).first().waitFor();
}

/** Marks the recharge of `name` on the transit overview and confirms it. */
async function markRecharge(page: Page, name: string): Promise<void> {
  await page.getByRole('row', { name: new RegExp(name) }).getByRole('button', { name: 'Marcar recarga' }).click();
  const dialog = page.getByRole('dialog', { name: 'Confirmar recarga' });
  await dialog.getByRole('button', { name: 'Confirmar recarga' }).click();
  await dialog.waitFor({ state: 'detached' });
}

/** The server is out of reach for this browser (every API request fails), or back. */
async function unreachable(context: BrowserContext, on: boolean): Promise<void> {
  if (on) await context.route('**/api/**', (route) => route.abort('connectionrefused'));
  else await context.unroute('**/api/**');
}

const until = (check: () => Promise<unknown>, timeout = 20_000) => expect.poll(check, { timeout, interval: 200 });

describe('several computers against the real server', () => {
  it('a form open while another computer\'s change merges in saves only its own fields', async () => {
    await seed();
    const [a, b] = [await computer('people', 'Funcionários'), await computer('people', 'Funcionários')];
    const row = (p: Page, name: string) => p.getByRole('row', { name: new RegExp(name) });

    await row(b.page, 'Ana Souza').getByRole('button', { name: 'Marcar crítico' }).click();
    await until(async () => (await serverState()).employees[0].experienceCritical).toBe(true);

    // A changes Bruno, opens Ana's form at once; its save is refused and B's flag merges in under the open form.
    await row(a.page, 'Bruno Lima').getByRole('button', { name: 'Marcar crítico' }).click();
    await row(a.page, 'Ana Souza').getByRole('button', { name: 'Editar' }).click();
    const form = a.page.getByRole('dialog', { name: 'Editar funcionário' });
    await until(async () => (await serverState()).employees[1].experienceCritical).toBe(true);
    await form.getByLabel('Cargo').selectOption('Gerente');
    await form.getByRole('button', { name: 'Salvar alterações' }).click();

    await until(async () => (await serverState()).employees[0].role).toBe('Gerente');
    expect((await serverState()).employees[0]).toMatchObject({ employee: 'Ana Souza', role: 'Gerente', experienceCritical: true });
  });

  it('a browser that dies right after a merge reverts nothing at its next start', async () => {
    await seed();
    const [a, b] = [await computer('people', 'Configurações'), await computer('people', 'Configurações')];
    await addName(b.page, 'Novo cargo', 'Cargo de B');
    await until(async () => (await serverState()).positions).toContain('Cargo de B');
    const revisionWithB = (await serverState()).revision;

    // A's first save is refused (stale) and merged; the server is gone for the saves after it.
    let puts = 0;
    await a.context.route('**/api/state', (route) =>
      route.request().method() === 'PUT' && ++puts > 1 ? route.abort('connectionrefused') : route.continue());
    const merged = a.page.waitForResponse((r) => r.url().endsWith('/api/state') && r.request().method() === 'GET');
    await addName(a.page, 'Novo cargo', 'Cargo de A');
    // The refused save has fetched the server's document for the merge: the page dies right after it.
    expect(((await (await merged).json()) as { revision: number }).revision).toBe(revisionWithB);
    await a.page.waitForTimeout(50);
    const cdp = await a.context.newCDPSession(a.page);
    void cdp.send('Page.crash').catch(() => undefined);
    await a.context.unroute('**/api/state');

    const again = await a.context.newPage();
    again.on('dialog', (d) => void d.accept());
    await again.goto(`${server.url}/`);
    await until(async () => (await serverState()).positions).toContain('Cargo de A');
    // Give a wrong merge the time to save its revert.
    await again.waitForTimeout(1_500);
    expect((await serverState()).positions).toEqual(expect.arrayContaining(['Caixa', 'Gerente', 'Cargo de B', 'Cargo de A']));
  });

  it('two tabs without the server keep both tabs\' edits, also when the first is closed', async () => {
    await seed();
    const a = await computer('people', 'Configurações');
    const second = await a.context.newPage();
    await second.goto(`${server.url}/`);
    await second.getByPlaceholder('Novo cargo').waitFor();

    await unreachable(a.context, true);
    await addName(a.page, 'Novo cargo', 'Cargo da aba 1');
    await second.getByText('Cargo da aba 1', { exact: true }).waitFor();
    await addName(second, 'Novo cargo', 'Cargo da aba 2');
    await a.page.getByText('Cargo da aba 2', { exact: true }).waitFor();
    await a.page.waitForTimeout(400); // both tabs' write-through has run
    await a.page.close({ runBeforeUnload: true });

    await unreachable(a.context, false);
    await second.reload();
    await until(async () => (await serverState()).positions).toEqual(expect.arrayContaining(['Cargo da aba 1', 'Cargo da aba 2']));
  });

  it('one recharge marked on two computers is recorded once, and the second is told', async () => {
    await seed();
    const [a, b] = [await computer('transit', 'Visão geral'), await computer('transit', 'Visão geral')];
    const mark = async (page: Page) => {
      await page.getByRole('row', { name: /Ana Souza/ }).getByRole('button', { name: 'Marcar recarga' }).click();
      const dialog = page.getByRole('dialog', { name: 'Confirmar recarga' });
      await dialog.getByRole('button', { name: 'Confirmar recarga' }).click();
      await dialog.waitFor({ state: 'detached' });
    };
    await mark(a.page);
    await until(async () => (await serverState()).events.length).toBe(1);
    await mark(b.page);
    await b.page.getByRole('status').filter({ hasText: 'recarga de Ana Souza' }).waitFor({ timeout: 20_000 });
    await b.page.waitForTimeout(1_500);
    const events = (await serverState()).events.filter((e: any) => e.employeeId === 1);
    expect(events).toHaveLength(1);
    // The notice stays after a reload until it is dismissed.
    await b.page.reload();
    const notice = b.page.getByRole('status').filter({ hasText: 'recarga de Ana Souza' });
    await notice.waitFor();
    await notice.getByRole('button', { name: 'Fechar aviso' }).click();
    await b.page.reload();
    await b.page.getByRole('row', { name: /Ana Souza/ }).waitFor();
    expect(await notice.count()).toBe(0);
  });

  it('conflict notices of two tabs are both kept, a dismiss reaches the other tab, and a closed tab\'s notice is shown by a tab opened later', async () => {
    await seed([employee(1, 'Ana Souza'), employee(2, 'Bruno Lima'), employee(3, 'Carla Dias')]);
    const [a, b] = [await computer('transit', 'Visão geral'), await computer('transit', 'Visão geral')];
    const second = await a.context.newPage();
    await second.goto(`${server.url}/`);
    await second.getByRole('row', { name: /Ana Souza/ }).waitFor();
    const notice = (page: Page, name: string) => page.getByRole('status').filter({ hasText: `recarga de ${name}` });
    const ids = { 'Ana Souza': 1, 'Bruno Lima': 2, 'Carla Dias': 3 } as const;
    // The other computer marks the recharge first; the tab's own mark is refused (409), merged, and told there.
    const clash = async (tab: Page, name: keyof typeof ids) => {
      await markRecharge(b.page, name);
      await until(async () => (await serverState()).events.filter((e: any) => e.employeeId === ids[name]).length).toBe(1);
      await markRecharge(tab, name);
      await notice(tab, name).waitFor({ timeout: 20_000 });
    };

    await clash(a.page, 'Ana Souza');
    await clash(second, 'Bruno Lima');
    for (const tab of [a.page, second]) {
      for (const name of ['Ana Souza', 'Bruno Lima']) await notice(tab, name).waitFor();
    }

    await notice(second, 'Ana Souza').getByRole('button', { name: 'Fechar aviso' }).click();
    await until(() => notice(a.page, 'Ana Souza').count()).toBe(0);
    expect(await notice(a.page, 'Bruno Lima').count()).toBe(1);

    await clash(second, 'Carla Dias');
    await second.close();
    const later = await a.context.newPage();
    await later.goto(`${server.url}/`);
    await notice(later, 'Carla Dias').waitFor();
    await notice(later, 'Bruno Lima').waitFor();
    expect(await notice(later, 'Ana Souza').count()).toBe(0);
    // Each recharge is on the server once: the notices name every mark that was not applied.
    expect((await serverState()).events.map((e: any) => e.employeeId).sort()).toEqual([1, 2, 3]);
  });

  it('a sign-out without the server stays a sign-out when the server is back', async () => {
    await seed();
    const a = await computer(null); // on the module picker
    const otherTab = await a.context.newPage();
    await otherTab.goto(`${server.url}/`);
    await otherTab.getByRole('heading', { name: 'O que você deseja acessar?' }).waitFor();
    await unreachable(a.context, true);
    await a.page.getByRole('button', { name: 'Sair', exact: true }).click();
    await a.page.getByRole('heading', { name: 'Acesse sua conta' }).waitFor();
    // The browser's other tab is signed out with it.
    await otherTab.getByRole('heading', { name: 'Acesse sua conta' }).waitFor();

    await unreachable(a.context, false);
    await a.page.reload();
    await a.page.getByRole('heading', { name: 'Acesse sua conta' }).waitFor();
    // The session the page had is over on the server too.
    await until(() => a.page.evaluate(async () => (await (await fetch('/api/auth/session')).json()).user ?? null)).toBeNull();
    await a.page.reload();
    await a.page.getByRole('heading', { name: 'Acesse sua conta' }).waitFor();
    expect(await a.page.getByRole('heading', { name: 'O que você deseja acessar?' }).count()).toBe(0);
  });

  it('three computers editing at once, users taking turns on one of them: every edit is on the server or named in a notice', async () => {
    await seed();
    const created = await server.call('POST', '/api/users', {
      fullName: 'Olga Operadora', username: 'turnos', password: 'senha-de-turnos', role: 'operator', active: true, modules: ['transit'], storeAccess: ['*'],
    }, admin);
    expect(created.status).toBe(201);
    const computers = [await computer('people', 'Configurações'), await computer('people', 'Configurações'), await computer('people', 'Configurações')];
    const added: string[] = [];
    /** The shared computer's administrator's edits: nothing can clash with them, so all must reach the server. */
    const adminsOwn: string[] = [];
    const recharged: string[] = [];
    const ids: Record<string, number> = { 'Ana Souza': 1, 'Bruno Lima': 2 };
    const edit = async (c: Browser, name: string, list: string) => {
      await addName(c.page, list, name);
      added.push(name);
    };
    // Two computers each used by the administrator alone.
    const alone = async (c: Browser, n: number) => {
      for (let i = 0; i < 8; i += 1) {
        const list = i % 2 === 0 ? 'Novo cargo' : 'Novo motivo';
        await edit(c, `${list === 'Novo cargo' ? 'Cargo' : 'Motivo'} ${n + 1}.${i + 1}`, list);
        await c.page.waitForTimeout(150 + ((n * 7 + i * 13) % 6) * 150);
      }
    };
    // The third shared: the administrator edits (the first time without the server) and signs out with
    // whatever is unsent, the operator signs in and marks a recharge, signs out, the administrator comes back.
    const shared = async (c: Browser) => {
      for (const [turn, person] of ['Ana Souza', 'Bruno Lima'].entries()) {
        const away = turn === 0;
        if (away) await unreachable(c.context, true);
        for (const [name, list] of [[`Cargo 3.${turn + 1}`, 'Novo cargo'], [`Motivo 3.${turn + 1}`, 'Novo motivo']]) {
          await edit(c, name, list);
          adminsOwn.push(name);
        }
        await signOut(c.page);
        if (away) await unreachable(c.context, false);
        await signIn(c.page, 'turnos', 'senha-de-turnos');
        await openAt(c.page, 'transit', 'Visão geral');
        await markRecharge(c.page, person);
        recharged.push(person);
        // The operator's work goes out while the operator is signed in, and the administrator's unsent edits wait for her.
        await until(async () => (await serverState()).events.some((e: any) => e.employeeId === ids[person])).toBe(true);
        if (away) expect((await serverState()).positions).not.toContain(`Cargo 3.${turn + 1}`);
        await signOut(c.page);
        await signIn(c.page);
        await openAt(c.page, 'people', 'Configurações');
      }
    };
    await Promise.all([alone(computers[0], 0), alone(computers[1], 1), shared(computers[2])]);

    const noticesOf = async () => (await Promise.all(computers.map((c) => c.page.getByRole('status').allTextContents()))).join('\n');
    const missing = async () => {
      const doc = await serverState();
      const notices = await noticesOf();
      const onServer = (name: string) => doc.positions.includes(name) || doc.unregisteredReasons.includes(name);
      const names = added.filter((name) => !onServer(name) && (adminsOwn.includes(name) || !notices.includes(name)));
      const marks = recharged.filter((name) => !doc.events.some((e: any) => e.employeeId === ids[name]) && !notices.includes(`recarga de ${name}`));
      return [...names, ...marks];
    };
    await until(missing, 30_000).toEqual([]);
  });

  it('an administrator\'s unsent sign-out neither blocks nor leaks into the operator who signs in next, and waits for its owner', async () => {
    await seed();
    const created = await server.call('POST', '/api/users', {
      fullName: 'Otávio Operador', username: 'op1', password: 'senha-do-op1', role: 'operator', active: true, modules: ['transit'], storeAccess: ['*'],
    }, admin);
    expect(created.status).toBe(201);
    const a = await computer('people', 'Configurações');
    await unreachable(a.context, true);
    await addName(a.page, 'Novo cargo', 'Cargo da Ana');
    // Signed out with the change unsent ("Sair mesmo assim?" is accepted); then the server is back.
    await signOut(a.page);
    await unreachable(a.context, false);

    const forbidden: number[] = [];
    a.page.on('response', (r) => r.url().endsWith('/api/state') && r.status() === 403 && forbidden.push(r.status()));
    await signIn(a.page, 'op1', 'senha-do-op1');
    await openAt(a.page, 'transit', 'Visão geral');
    await a.page.getByRole('row', { name: /Ana Souza/ }).getByRole('button', { name: 'Marcar recarga' }).click();
    const dialog = a.page.getByRole('dialog', { name: 'Confirmar recarga' });
    await dialog.getByRole('button', { name: 'Confirmar recarga' }).click();
    await until(async () => (await serverState()).events.length).toBe(1);
    expect((await serverState()).positions).not.toContain('Cargo da Ana');
    expect(forbidden).toEqual([]);

    // Back as the administrator: her change goes out under her name.
    await signOut(a.page);
    await signIn(a.page);
    await until(async () => (await serverState()).positions).toContain('Cargo da Ana');
    expect((await serverState()).events).toHaveLength(1);
  });

  it('an offline edit of a large document survives the reload', async () => {
    // About 8.2 MiB of JSON: the mirror does not fit the origin's storage beside the rest.
    const filler = 'x'.repeat(2_000);
    await seed(Array.from({ length: 3_500 }, (_, i) => ({ ...employee(i + 1, `Pessoa ${i + 1}`), observations: filler })));
    const a = await computer('people', 'Configurações');
    await unreachable(a.context, true);
    await addName(a.page, 'Novo cargo', 'Cargo sem servidor');
    await unreachable(a.context, false);
    await a.page.reload();
    await until(async () => (await serverState()).positions, 40_000).toContain('Cargo sem servidor');
  }, 150_000); // an 8 MiB document loads and saves several times

  it('an edit 100 ms before the renderer dies reaches the server', async () => {
    await seed();
    const a = await computer('people', 'Configurações');
    await addName(a.page, 'Novo cargo', 'Primeiro antes da falha');
    await addName(a.page, 'Novo cargo', 'Segundo antes da falha');
    await a.page.waitForTimeout(100);
    const cdp = await a.context.newCDPSession(a.page);
    void cdp.send('Page.crash').catch(() => undefined);
    const again = await a.context.newPage();
    again.on('dialog', (d) => void d.accept());
    await again.goto(`${server.url}/`);
    await until(async () => (await serverState()).positions).toEqual(expect.arrayContaining(['Primeiro antes da falha', 'Segundo antes da falha']));
  });

  it('signing out with the server gone altogether lands on the sign-in screen', async () => {
    await seed();
    const a = await computer(null);
    await a.context.route('**/*', (route) => route.abort('connectionrefused'));
    await signOut(a.page);
  });

  it('a window left open learns of another computer\'s save when it regains focus', async () => {
    await seed();
    const [a, b] = [await computer('people', 'Configurações'), await computer('people', 'Configurações')];
    await addName(b.page, 'Novo cargo', 'Cargo do outro computador');
    await until(async () => (await serverState()).positions).toContain('Cargo do outro computador');
    await a.page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await a.page.getByText('Cargo do outro computador', { exact: true }).waitFor({ timeout: 5_000 });
  });
});
