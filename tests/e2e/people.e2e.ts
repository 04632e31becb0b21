// People module in local mode: an employee goes through the whole register
// life — created in the form, found on "Funcionários", terminated, listed under
// "Desligados" in the settings and brought back.
import { describe, expect, it } from 'vitest';
import { useApp } from './harness.ts';

const app = useApp('local', { resetDouble: true });

const sidebar = () => app.page.getByRole('complementary', { name: 'Menu lateral' });
const NAME = 'Júlia Conceição Teste';

async function openEmployeesPage() {
  // Stored before the page's own scripts run, once per test.
  await app.page.addInitScript(() => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    localStorage.setItem('fendral_stores_v2', JSON.stringify(['Loja Centro']));
    localStorage.setItem('fendral_positions', JSON.stringify(['Gerente']));
    localStorage.setItem('tarvo_current_module', 'people');
    localStorage.setItem('tarvo_current_page', 'Funcionários');
  });
  await app.page.goto(`${app.site.url}/`);
  await app.page.getByRole('heading', { name: 'Funcionários', level: 1 }).waitFor();
}

async function storedEmployees(): Promise<Array<Record<string, unknown>>> {
  return app.page.evaluate(() => JSON.parse(localStorage.getItem('fendral_db_v3') ?? '{"employees":[]}').employees);
}

describe('people module', () => {
  it('creates, finds, terminates and reverts an employee', async () => {
    await openEmployeesPage();

    await app.page.getByRole('button', { name: 'Novo funcionário' }).click();
    const form = app.page.getByRole('dialog', { name: 'Novo funcionário' });
    await form.getByPlaceholder('Nome do funcionário').fill(NAME);
    await form.getByPlaceholder('000.000.000-00').fill('12345678901');
    await form.getByLabel('Sexo').selectOption('Feminino');
    await form.getByLabel('Cargo').selectOption('Gerente');
    await form.getByLabel('Loja').selectOption('Loja Centro');
    await form.getByPlaceholder('Ex.: 12,40').fill('1240');
    expect(await form.getByPlaceholder('Ex.: 12,40').inputValue()).toBe('12,40');
    await form.getByRole('button', { name: 'Salvar funcionário' }).click();
    await form.waitFor({ state: 'detached' });

    await app.page.getByPlaceholder('Pesquisar funcionário, cargo ou loja...').fill('Conceição');
    const row = app.page.getByRole('row', { name: new RegExp(NAME) });
    await row.waitFor();
    expect(await row.textContent()).toContain('123.456.789-01');
    // The write-through is coalesced: storage follows shortly after each change.
    await expect.poll(async () => (await storedEmployees())[0]).toMatchObject({ employee: NAME, cardDailyFare: 12.4, store: 'Loja Centro', gender: 'Feminino' });

    await row.getByRole('button', { name: 'Demitir funcionário' }).click();
    const dialog = app.page.getByRole('dialog', { name: 'Demitir funcionário' });
    // Admitted today, so still in the experience period: no notice is offered.
    await dialog.getByText('Funcionário em período de experiência.').waitFor();
    await dialog.getByRole('button', { name: 'Confirmar desligamento' }).click();
    await app.page.getByText('Nenhum funcionário encontrado.').waitFor();

    await sidebar().getByRole('button', { name: 'Configurações' }).click();
    await app.page.getByRole('tab', { name: /Desligados/ }).click();
    const terminated = app.page.getByRole('row', { name: new RegExp(NAME) });
    await terminated.waitFor();
    expect(await terminated.textContent()).toContain('Desligado');

    app.page.once('dialog', (d) => {
      expect(d.message()).toBe(`Reverter o desligamento de ${NAME}?`);
      void d.accept();
    });
    await terminated.getByRole('button', { name: 'Reverter desligamento' }).click();
    await app.page.getByText('Nenhum funcionário desligado.').waitFor();
    await expect.poll(async () => (await storedEmployees())[0]).toMatchObject({ active: true, employmentStatus: 'Ativo', terminationDate: '' });

    await sidebar().getByRole('button', { name: 'Funcionários' }).click();
    await app.page.getByRole('row', { name: new RegExp(NAME) }).waitFor();
    expect(app.site.double.control.log().filter((r) => r.path.startsWith('/api/'))).toEqual([]);
  });
});
