// User administration in server mode against the API double: administrators
// reach "Perfis e usuários" from the settings page, operators never see it.
import { describe, expect, it } from 'vitest';
import { join } from 'node:path';
import { useApp } from './harness.ts';

const app = useApp('server', { resetDouble: true });
const shots = process.env.E2E_SCREENSHOTS;

async function signIn(username: string, password: string) {
  await app.page.goto(`${app.site.url}/`);
  await app.page.getByLabel('Usuário').fill(username);
  await app.page.getByLabel('Senha').fill(password);
  await app.page.getByRole('button', { name: 'Entrar' }).click();
  await app.page.getByRole('heading', { name: 'O que você deseja acessar?' }).waitFor();
  await app.page.getByRole('heading', { name: 'Gestão de Pessoas' }).click();
}

describe('users page', () => {
  it('an administrator creates a user and deactivates it', async () => {
    await signIn('admin', 'admin123');
    await app.page.getByRole('button', { name: 'Configurações' }).click();
    await app.page.getByRole('tab', { name: /Perfis e usuários/ }).click();
    await app.page.getByRole('listitem', { name: 'Operador de Loja' }).waitFor();
    const form = app.page.getByRole('form', { name: 'Perfil' });
    await form.getByLabel('Nome completo').fill('Carla Dias');
    await form.getByLabel('Usuário').fill('carla');
    await form.getByLabel('Senha').fill('carla1234');
    await form.getByRole('checkbox', { name: /^Cartões de passagem/ }).check();
    await form.getByRole('button', { name: 'Cadastrar perfil' }).click();
    const carla = app.page.getByRole('listitem', { name: 'Carla Dias' });
    await carla.waitFor();
    if (shots) await app.page.screenshot({ path: join(shots, 'users-page.png'), fullPage: true });
    await carla.getByRole('button', { name: 'Desativar' }).click();
    await carla.getByText('Inativo').waitFor();
    const created = app.site.double.control.log().find((r) => r.method === 'POST' && r.path === '/api/users');
    expect(JSON.parse(created!.body)).toMatchObject({ username: 'carla', modules: ['people', 'transit'], storeAccess: ['*'] });
  });

  it('an operator has no settings page to open', async () => {
    await signIn('operador', 'operador123');
    await app.page.getByRole('button', { name: 'Trocar de módulo' }).waitFor();
    // The sidebar learns the role from its own session request.
    await expect.poll(() => app.page.getByRole('button', { name: 'Configurações' }).count()).toBe(0);
  });
});
