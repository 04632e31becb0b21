// Dates typed by hand or carried over from older rows ("10/01/2024",
// "ontem", a day that does not exist) in every date field of every record:
// every page of every module still opens, the employee sheet and form too;
// nothing is rewritten by merely looking.
import { beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { seedStorage, useApp } from './harness.ts';

const app = useApp('local');

const pad = (n: number) => String(n).padStart(2, '0');
const now = new Date();
const month = `${now.getFullYear()}-${pad(now.getMonth() + 1)}`;

// One employee per unreadable value, each carrying it in every date field.
const BAD_DATES = ['10/01/2024', 'ontem', '2024-02-30', '2024-13-01', '2024-1-5', ' '];
const EMPLOYEE_DATES = [
  'hiredAt', 'birthDate', 'unregisteredStartDate', 'rechargeDate', 'creditDate', 'scheduleStartDate',
  'terminationDate', 'noticeStart', 'noticeEnd', 'terminationSettlementPaidAt',
];
const fill = (fields: string[], value: string) => Object.fromEntries(fields.map((f) => [f, value]));

const employees = BAD_DATES.map((bad, i) => ({
  id: i + 1, employee: `Pessoa ${i + 1} Teste`, cpf: `${i + 1}11.111.111-11`, store: 'Loja Centro', role: 'Repositor', gender: 'Masculino',
  cardType: 'Rodalto', cardDailyFare: 4.5, dailyFare: 4.5, advance: 3, scheduleType: i % 2 ? '12x36' : '6x1', workDays: [1, 2, 3, 4, 5],
  // Half of them formally employed, half not, so both experience and the reason fields are read.
  formalEmployment: i % 2 === 0, unregisteredReason: 'Experiência', active: i % 3 !== 0, employmentStatus: i % 3 ? 'Ativo' : 'Desligado',
  ...fill(EMPLOYEE_DATES, bad),
}));
const events = BAD_DATES.map((bad, i) => ({ id: 100 + i, employeeId: i + 1, period: i % 2 ? month : bad, scheduledDate: bad, completedDate: bad, chargedDays: 5, totalAmount: 22.5 }));
const occurrences = BAD_DATES.flatMap((bad, i) => ['Falta', 'Atestado', 'Aviso', 'Férias', 'Feriado trabalhado', 'Vale', 'Atraso'].map((type, j) => ({
  id: 200 + i * 10 + j, employeeId: i + 1, type, date: bad, endDate: bad, days: 2, hours: 1, minutes: 5, amount: 10, note: '',
})));
const paidAt = (bad: string) => ({ salaryPaidAt: bad, advancePaidAt: bad, vacationPaidAt: bad, severancePaidAt: bad });
const financialEntries = BAD_DATES.flatMap((bad, i) => [
  { id: 300 + i, employeeId: i + 1, period: month, salary: 1000, advance: 400, vacation: 0, severance: 0, ...paidAt(bad), noPaymentsFrom: bad },
  { id: 400 + i, employeeId: i + 1, period: bad, salary: 900, advance: 0, vacation: 0, severance: 0, ...paidAt(bad) },
]);
const taxEntries = BAD_DATES.map((bad, i) => ({ id: 500 + i, period: i % 2 ? month : bad, description: 'DARF', category: 'Loja Centro', dueDate: bad, amount: 50, paid: i % 2 === 0, paidAt: bad }));

const STORED = {
  fendral_db_v3: JSON.stringify({ employees, events }),
  fendral_hr_occurrences: JSON.stringify(occurrences),
  tarvo_financial_entries: JSON.stringify(financialEntries),
  tarvo_tax_entries: JSON.stringify(taxEntries),
  fendral_stores_v2: JSON.stringify(['Loja Centro']),
  fendral_positions: JSON.stringify(['Repositor']),
  tarvo_company_cnpjs: JSON.stringify({ 'Loja Centro': '11.222.333/0001-44' }),
};

const PAGES: Array<[string, string[]]> = [
  ['Gestão de Pessoas', ['Visão geral', 'Ocorrências', 'Funcionários', 'Relatórios', 'Configurações']],
  ['Gestão de Cartões de Passagem', ['Visão geral', 'Funcionários', 'Recargas', 'Calendário', 'Relatórios']],
  ['Gestão Financeira', ['Dashboard', 'Funcionários', 'Cadastros', 'Bonificação', 'Impostos', 'Relatórios']],
  ['Administrativo', ['Funcionários', 'Salário', 'Adiantamento', 'Advertência', 'Recibo', 'Frente de Caixa']],
];

const failed = (page: Page) => page.getByRole('heading', { name: 'Esta página encontrou um erro' }).count();

async function open(page: Page, module: string, name: string) {
  const sidebar = page.getByRole('complementary', { name: 'Menu lateral' });
  await sidebar.getByRole('button', { name: new RegExp(`^${name}( \\d+)?$`) }).click();
  await page.getByRole('heading', { name, level: 2, exact: true }).first().waitFor();
  await page.getByRole('status', { name: 'Carregando página' }).waitFor({ state: 'detached' });
  await page.locator('main h1, main h2, main h3').first().waitFor();
  expect(await failed(page), `${module} › ${name}`).toBe(0);
}

beforeEach(async () => {
  await seedStorage(app.page, STORED);
  await app.page.goto(`${app.site.url}/`);
  await app.page.getByRole('heading', { name: 'O que você deseja acessar?' }).waitFor();
});

describe('unreadable dates in every date field', () => {
  it('leave every page, the employee sheet and the employee form working', async () => {
    const { page } = app;
    const errors: string[] = [];
    page.on('pageerror', (e) => errors.push(e.message));
    for (const [module, pages] of PAGES) {
      await page.getByRole('heading', { name: module }).click();
      for (const name of pages) await open(page, module, name);
      await page.getByRole('complementary', { name: 'Menu lateral' }).getByRole('button', { name: 'Trocar de módulo' }).click();
    }

    await page.getByRole('heading', { name: 'Gestão de Pessoas' }).click();
    await open(page, 'Gestão de Pessoas', 'Funcionários');
    let opened = 0;
    for (const [i] of BAD_DATES.entries()) {
      const row = page.getByRole('row').filter({ hasText: `Pessoa ${i + 1} Teste` });
      if (employees[i].active === false) continue; // listed under "Desligados"
      await row.getByRole('button', { name: 'Visualizar' }).click();
      expect(await failed(page), `sheet of ${BAD_DATES[i]}`).toBe(0);
      await page.keyboard.press('Escape');
      await row.getByRole('button', { name: 'Editar' }).click();
      await page.getByRole('heading', { name: 'Editar funcionário' }).waitFor();
      expect(await failed(page), `form of ${BAD_DATES[i]}`).toBe(0);
      await page.getByRole('button', { name: 'Cancelar' }).click();
      opened += 1;
    }
    // An unreadable termination date reads as none: the active ones stay on the register.
    expect(opened).toBe(employees.filter((e) => e.active).length);
    expect(errors).toEqual([]);
    // Looking changed nothing that was stored.
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('fendral_db_v3') ?? '{}'));
    expect(stored.employees.map((e: Record<string, unknown>) => e.hiredAt)).toEqual(BAD_DATES);
    expect(await page.evaluate(() => JSON.parse(localStorage.getItem('fendral_hr_occurrences') ?? '[]'))).toEqual(occurrences);
  });
});
