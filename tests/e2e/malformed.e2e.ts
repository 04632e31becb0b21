// Records that cannot be read (null, fields of the wrong type) in the shared
// document: every page of every module opens without them, an administrator
// is told how many there are, and a save sends them back unchanged.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { useApp } from './harness.ts';

const app = useApp('server', { resetDouble: true });

const ANA = {
  id: 1, employee: 'Ana Souza', cpf: '111.111.111-11', store: 'Loja Centro', role: 'Operador de caixa', gender: 'Feminino',
  hiredAt: '2024-02-01', cardType: 'Rodalto', cardDailyFare: 4.5, advance: 3, rechargeDate: '2026-01-05',
  scheduleType: '6x1', workDays: [1, 2, 3, 4, 5], receivesTransit: true, active: true, employmentStatus: 'Ativo',
};
const BROKEN: Record<string, unknown[]> = {
  employees: [null, { id: '7', employee: 'Id em texto' }, { id: 8, employee: { nome: 'Rui' } }, { id: 9, employee: 'Dias', workDays: 'seg' }],
  events: [null, { id: 1, employeeId: 'um', totalAmount: 10 }],
  occurrences: [null, { id: 2, employeeId: 1, date: 20260105, type: 'Falta' }],
  positions: [{ nome: 'Caixa' }],
  unregisteredReasons: [null],
  financialEntries: [null, { id: 3, employeeId: 1, period: '2026-01', salary: 'mil reais' }],
  taxEntries: [false, { id: 4, period: 202601, amount: 10 }],
};
const BROKEN_COUNT = Object.values(BROKEN).reduce((n, list) => n + list.length, 0) + 1; // and one CNPJ

async function seed() {
  const { url } = app.site;
  const login = await fetch(`${url}/api/auth/login`, {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ username: 'admin', password: 'admin123' }),
  });
  const cookie = (login.headers.get('set-cookie') ?? '').split(';')[0];
  const doc = await (await fetch(`${url}/api/state`, { headers: { cookie } })).json();
  const seeded = {
    ...doc,
    employees: [ANA, ...BROKEN.employees],
    events: BROKEN.events,
    occurrences: [{ id: 1, employeeId: 1, date: '2026-01-05', type: 'Falta' }, ...BROKEN.occurrences],
    stores: ['Loja Centro'],
    positions: ['Operador de caixa', ...BROKEN.positions],
    unregisteredReasons: BROKEN.unregisteredReasons,
    settings: {
      ...doc.settings,
      taxCompanies: ['Loja Centro'],
      financialEntries: BROKEN.financialEntries,
      taxEntries: BROKEN.taxEntries,
      companyCnpjs: { 'Loja Centro': '12.345.678/0001-90', 'Loja Norte': 12345678000190 },
    },
  };
  const put = await fetch(`${url}/api/state`, { method: 'PUT', headers: { cookie, 'Content-Type': 'application/json' }, body: JSON.stringify(seeded) });
  expect(put.status).toBe(200);
}

const PAGES: Array<[string, string[]]> = [
  ['Gestão de Pessoas', ['Visão geral', 'Ocorrências', 'Funcionários', 'Relatórios', 'Configurações']],
  ['Gestão de Cartões de Passagem', ['Visão geral', 'Funcionários', 'Recargas', 'Calendário', 'Relatórios']],
  ['Gestão Financeira', ['Dashboard', 'Funcionários', 'Cadastros', 'Bonificação', 'Impostos', 'Relatórios']],
  ['Administrativo', ['Funcionários', 'Salário', 'Adiantamento', 'Advertência', 'Recibo', 'Frente de Caixa']],
];

async function openEveryPage(page: Page) {
  const sidebar = page.getByRole('complementary', { name: 'Menu lateral' });
  for (const [module, pages] of PAGES) {
    await page.getByRole('heading', { name: module }).click();
    for (const name of pages) {
      // "Recargas" carries the count of recharges that need attention.
      await sidebar.getByRole('button', { name: new RegExp(`^${name}( \\d+)?$`) }).click();
      await page.getByRole('heading', { name, level: 2, exact: true }).first().waitFor();
      await page.getByRole('status', { name: 'Carregando página' }).waitFor({ state: 'detached' });
      await page.locator('main h1, main h2, main h3').first().waitFor();
      const failed = await page.getByRole('heading', { name: 'Esta página encontrou um erro' }).count();
      expect(failed, `${module} › ${name}`).toBe(0);
    }
    await sidebar.getByRole('button', { name: 'Trocar de módulo' }).click();
  }
}

describe('unreadable records in the shared document', () => {
  it('leave every page working, are counted once for the administrator and are saved back unchanged', async () => {
    await seed();
    const { page, site } = app;
    await page.goto(`${site.url}/`);
    await page.getByLabel('Usuário').fill('admin');
    await page.getByLabel('Senha').fill('admin123');
    await page.getByRole('button', { name: 'Entrar' }).click();
    await page.getByRole('heading', { name: 'O que você deseja acessar?' }).waitFor();
    await openEveryPage(page);

    await page.getByRole('heading', { name: 'Gestão de Pessoas' }).click();
    const sidebar = page.getByRole('complementary', { name: 'Menu lateral' });
    await sidebar.getByRole('button', { name: 'Funcionários', exact: true }).click();
    const notice = page.getByRole('status').filter({ hasText: 'dos dados compartilhados' });
    expect(await notice.textContent()).toContain(`${BROKEN_COUNT} registros dos dados compartilhados não puderam ser lidos`);
    const saves = () => site.double.control.log().filter((r) => r.method === 'PUT' && r.path === '/api/state').length;
    const before = saves();
    await page.getByRole('row').filter({ hasText: 'Ana Souza' }).getByRole('button', { name: 'Marcar crítico' }).click();
    await expect.poll(saves).toBeGreaterThan(before);
    const state = site.double.control.state() as unknown as Record<string, unknown> & { settings: Record<string, unknown> };
    const employees = state.employees as Array<Record<string, unknown> | null>;
    expect(employees.find((e) => e?.id === 1)).toMatchObject({ employee: 'Ana Souza', experienceCritical: true });
    expect(employees).toEqual(expect.arrayContaining(BROKEN.employees));
    expect(employees).toHaveLength(1 + BROKEN.employees.length);
    for (const key of ['events', 'occurrences', 'positions', 'unregisteredReasons'] as const) {
      expect(state[key], key).toEqual(expect.arrayContaining(BROKEN[key]));
    }
    expect(state.settings.financialEntries).toEqual(BROKEN.financialEntries);
    expect(state.settings.taxEntries).toEqual(BROKEN.taxEntries);
    expect(state.settings.companyCnpjs).toEqual({ 'Loja Centro': '12.345.678/0001-90', 'Loja Norte': 12345678000190 });
  });
});
