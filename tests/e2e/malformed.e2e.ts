// Records with fields of another type in the shared document (the migrated
// rows' texts for numbers, dates typed by hand, numeric dates, lists of
// texts): every page of every module opens, every record is listed, and a
// save after an unrelated edit sends every stored value back unchanged.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { useApp } from './harness.ts';

const app = useApp('server', { resetDouble: true });

const ANA = {
  id: 1, employee: 'Ana Souza', cpf: '111.111.111-11', store: 'Loja Centro', role: 'Operador de caixa', gender: 'Feminino',
  hiredAt: '2024-02-01', cardType: 'Rodalto', cardDailyFare: 4.5, advance: 3, rechargeDate: '2026-01-05',
  scheduleType: '6x1', workDays: [1, 2, 3, 4, 5], receivesTransit: true, active: true, employmentStatus: 'Ativo',
};
// With a gender each, so the start's gender completion writes nothing.
const STORE = { store: 'Loja Centro', role: 'Operador de caixa', gender: 'Feminino' };
const BROKEN: Record<string, unknown[]> = {
  employees: [
    { id: 2, employee: 'Bruno Dias', ...STORE, advance: '3', dailyFare: '12,40', cardDailyFare: '12,40', workDays: ['1', '2', '3'], hiredAt: 1704844800000 },
    {
      id: 3, employee: 'Carla Melo', ...STORE, hiredAt: '10/01/2024', terminationDate: 'ontem', birthDate: 19900101, noticeStart: 'x', noticeEnd: {},
      scheduleStartDate: 5, rechargeDate: 'dia 5', terminationSettlementPaidAt: [], unregisteredStartDate: '2024-99-99',
    },
    { id: '4', employee: 'Davi Lopes', ...STORE, active: 'sim', formalEmployment: 'não', receivesTransit: 1, experienceCritical: 'true', costAssistanceAmount: 'muito' },
    { id: 5, employee: 12345, store: 'Loja Centro', role: ['Caixa'], cpf: 12345678901, gender: 7, scheduleType: null, secondCardType: 3 },
    null,
  ],
  events: [{ id: 1, employeeId: '2', period: 202601, totalAmount: '10,00', completedDate: 'ontem', scheduledDate: 5 }, null],
  occurrences: [
    { id: 2, employeeId: '1', date: 20260105, type: 'Falta' },
    { id: 3, employeeId: 1, date: '05/01/2026', type: 'Vale', amount: '50,00' },
    { id: 4, employeeId: 1, date: '2026-01-01', type: 'Férias', endDate: 'x', days: 'x', hours: [] },
    null,
  ],
  positions: [{ nome: 'Caixa' }],
  unregisteredReasons: [null],
  financialEntries: [
    { id: 3, employeeId: 1, period: '2026-01', salary: 'mil reais', advance: '1.500,00', salaryPaidAt: 'ontem' },
    { id: 6, employeeId: '2', period: 202601, noPayments: 'sim', noPaymentsFrom: 5 },
    null,
  ],
  taxEntries: [{ id: 4, period: 202601, amount: '10,00', paid: 'sim', dueDate: 10, description: 7 }, false],
};
const EMPLOYEES = [ANA, ...BROKEN.employees];

async function seed() {
  const { url } = app.site;
  const login = await fetch(`${url}/api/auth/login`, {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ username: 'admin', password: 'admin123' }),
  });
  const cookie = (login.headers.get('set-cookie') ?? '').split(';')[0];
  const doc = await (await fetch(`${url}/api/state`, { headers: { cookie } })).json();
  const seeded = {
    ...doc,
    employees: EMPLOYEES,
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
  return seeded;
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

describe('records with fields of another type in the shared document', () => {
  it('leave every page working, stay listed, and are saved back unchanged after an unrelated edit', async () => {
    const seeded = await seed();
    const { page, site } = app;
    await page.goto(`${site.url}/`);
    await page.getByLabel('Usuário').fill('admin');
    await page.getByLabel('Senha').fill('admin123');
    await page.getByRole('button', { name: 'Entrar' }).click();
    await page.getByRole('heading', { name: 'O que você deseja acessar?' }).waitFor();
    await openEveryPage(page);
    expect(await page.getByText('dados compartilhados').count()).toBe(0);

    // Every record is listed: the register and the payroll page.
    const sidebar = page.getByRole('complementary', { name: 'Menu lateral' });
    await page.getByRole('heading', { name: 'Gestão Financeira' }).click();
    await sidebar.getByRole('button', { name: 'Cadastros', exact: true }).click();
    await page.getByText('Mostrando 5 de 5 funcionário(s)').waitFor();
    await sidebar.getByRole('button', { name: 'Trocar de módulo' }).click();
    await page.getByRole('heading', { name: 'Gestão de Pessoas' }).click();
    await sidebar.getByRole('button', { name: 'Funcionários', exact: true }).click();
    await page.getByText('5 de 5 funcionário(s)').waitFor();
    for (const name of ['Ana Souza', 'Bruno Dias', 'Carla Melo', 'Davi Lopes', '12345']) await page.getByRole('row').filter({ hasText: name }).waitFor();

    const saves = () => site.double.control.log().filter((r) => r.method === 'PUT' && r.path === '/api/state').length;
    const before = saves();
    await page.getByRole('row').filter({ hasText: 'Ana Souza' }).getByRole('button', { name: 'Marcar crítico' }).click();
    await page.getByRole('row').filter({ hasText: 'Bruno Dias' }).getByRole('button', { name: 'Marcar crítico' }).click();
    await page.getByRole('row').filter({ hasText: 'Bruno Dias' }).getByRole('button', { name: 'Retirar crítico' }).waitFor();
    await expect.poll(saves).toBeGreaterThan(before);
    const saved = () => site.double.control.state() as unknown as Record<string, unknown> & { settings: Record<string, unknown> };
    await expect.poll(() => (saved().employees as Array<Record<string, unknown> | null>)[1]?.experienceCritical).toBe(true);
    const state = saved();
    expect(state.employees).toEqual([
      { ...ANA, experienceCritical: true },
      { ...BROKEN.employees[0] as object, experienceCritical: true },
      ...BROKEN.employees.slice(1),
    ]);
    for (const key of ['events', 'occurrences', 'stores', 'positions', 'unregisteredReasons'] as const) expect(state[key], key).toEqual(seeded[key]);
    for (const key of ['financialEntries', 'taxEntries', 'companyCnpjs']) expect(state.settings[key], key).toEqual(seeded.settings[key]);
  });
});
