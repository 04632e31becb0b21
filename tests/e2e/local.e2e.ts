// Local mode: the built site on 127.0.0.1, no server, the built-in administrator.
import { describe, expect, it } from 'vitest';
import { useApp } from './harness.ts';

const PICKER_HEADING = 'O que você deseja acessar?';

const app = useApp('local', { resetDouble: true });

const sidebar = () => app.page.getByRole('complementary', { name: 'Menu lateral' });
const moduleCards = () => app.page.getByTestId('module-grid').getByRole('heading', { level: 3 });
const currentEntry = () => sidebar().locator('[aria-current="page"]');

async function openPicker() {
  await app.page.goto(`${app.site.url}/`);
  await app.page.getByRole('heading', { name: PICKER_HEADING }).waitFor();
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
    expect(app.site.double.control.log().filter((r) => r.path.startsWith('/api/'))).toEqual([]);
  });

  it('goes into a module and its pages, resumes the stored place after a reload, and goes back', async () => {
    await openPicker();
    await app.page.getByRole('button', { name: /Gestão de Pessoas/ }).click();
    await expect.poll(() => currentEntry().textContent()).toBe('Visão geral');

    await sidebar().getByRole('button', { name: 'Ocorrências' }).click();
    await expect.poll(() => currentEntry().textContent()).toBe('Ocorrências');

    await app.page.reload();
    await expect.poll(() => currentEntry().textContent()).toBe('Ocorrências');
    expect(await app.page.evaluate(() => [localStorage.getItem('tarvo_current_module'), localStorage.getItem('tarvo_current_page')]))
      .toEqual(['people', 'Ocorrências']);

    await sidebar().getByRole('button', { name: 'Trocar de módulo' }).click();
    await app.page.getByRole('heading', { name: PICKER_HEADING }).waitFor();
    await app.page.reload();
    await app.page.getByRole('heading', { name: PICKER_HEADING }).waitFor();

    await app.page.getByRole('button', { name: /Gestão Financeira/ }).click();
    await expect.poll(() => currentEntry().textContent()).toBe('Dashboard');
  });

  it('signs out to the sign-in screen, stays signed out after a reload, and signs in again', async () => {
    await openPicker();
    await app.page.getByRole('button', { name: /Gestão de Cartões de Passagem/ }).click();
    await sidebar().getByRole('button', { name: /Administrador/ }).click();
    await app.page.getByRole('button', { name: 'Sair do sistema' }).click();
    await app.page.getByRole('heading', { name: 'Acesse sua conta' }).waitFor();

    await app.page.reload();
    await app.page.getByRole('heading', { name: 'Acesse sua conta' }).waitFor();
    expect(await app.page.getByRole('checkbox').count()).toBe(0);

    await app.page.getByLabel('Usuário').fill('qualquer');
    await app.page.getByLabel('Senha').fill('x');
    await app.page.getByRole('button', { name: 'Entrar' }).click();
    await app.page.getByRole('heading', { name: PICKER_HEADING }).waitFor();
    // Signing in again brings the built-in administrator back with all modules.
    expect(await moduleCards().count()).toBe(4);
    expect(await app.page.evaluate(() => localStorage.getItem('fendral_session'))).toBe('1');
    expect(app.site.double.control.log().filter((r) => r.path.startsWith('/api/'))).toEqual([]);
  });
});
