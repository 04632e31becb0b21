// Server mode: the same build served by the API double on 127.0.0.2, so the
// page talks to the double on its own origin.
import { describe, expect, it } from 'vitest';
import { useApp } from './harness.ts';

const PICKER_HEADING = 'O que você deseja acessar?';
const SIGN_IN_HEADING = 'Acesse sua conta';

const app = useApp('server', { resetDouble: true });

const apiCalls = (method: string, path: string) =>
  app.site.double.control.log().filter((r) => r.method === method && r.path === path);
const moduleCards = () => app.page.getByTestId('module-grid').getByRole('heading', { level: 3 });

async function signIn(username: string, password: string) {
  await app.page.getByLabel('Usuário').fill(username);
  await app.page.getByLabel('Senha').fill(password);
  await app.page.getByRole('button', { name: 'Entrar' }).click();
}

describe('server mode', () => {
  it('shows the loading screen until the session probe answers, then the sign-in screen', async () => {
    app.site.double.control.switch({ path: '/api/auth/session', method: 'GET', mode: 'delay', ms: 1500 });
    await app.page.goto(`${app.site.url}/`);
    await app.page.getByRole('status', { name: 'Carregando' }).waitFor();
    expect(await app.page.getByRole('heading', { name: SIGN_IN_HEADING }).count()).toBe(0);
    await app.page.getByRole('heading', { name: SIGN_IN_HEADING }).waitFor();
    expect(apiCalls('GET', '/api/auth/status')).toHaveLength(1);
    // In a browser there is no saved login to offer.
    expect(await app.page.getByRole('checkbox').count()).toBe(0);
  });

  it('shows the server\'s refusal in place', async () => {
    await app.page.goto(`${app.site.url}/`);
    await app.page.getByRole('heading', { name: SIGN_IN_HEADING }).waitFor();
    await signIn('admin', 'errada');
    await app.page.getByRole('alert').getByText('Usuário ou senha inválidos.').waitFor();
    expect(apiCalls('POST', '/api/auth/login').map((r) => JSON.parse(r.body))).toEqual([{ username: 'admin', password: 'errada' }]);
  });

  it('signs in, reloads into the module picker, keeps the session over a reload, and signs out', async () => {
    await app.page.goto(`${app.site.url}/`);
    await app.page.getByRole('heading', { name: SIGN_IN_HEADING }).waitFor();
    await signIn('  admin ', 'admin123');
    await app.page.getByRole('heading', { name: PICKER_HEADING }).waitFor();
    expect(await moduleCards().count()).toBe(4);
    expect(apiCalls('POST', '/api/auth/login').map((r) => JSON.parse(r.body))).toEqual([{ username: 'admin', password: 'admin123' }]);
    // The page reloaded after the sign-in: the second state load carries the session.
    await expect.poll(() => apiCalls('GET', '/api/state').length).toBeGreaterThanOrEqual(2);
    expect(await app.page.evaluate(() => document.cookie)).toBe(''); // HttpOnly: invisible to the page

    await app.page.reload();
    await app.page.getByRole('heading', { name: PICKER_HEADING }).waitFor();

    await app.page.getByRole('button', { name: 'Sair' }).click();
    await app.page.getByRole('heading', { name: SIGN_IN_HEADING }).waitFor();
    await expect.poll(() => apiCalls('POST', '/api/auth/logout').length).toBe(1);
    await app.page.reload();
    await app.page.getByRole('heading', { name: SIGN_IN_HEADING }).waitFor();
  });

  it('an operator sees only the modules the server grants, in the canonical order', async () => {
    await app.page.goto(`${app.site.url}/`);
    await app.page.getByRole('heading', { name: SIGN_IN_HEADING }).waitFor();
    await signIn('operador', 'operador123');
    await app.page.getByRole('heading', { name: PICKER_HEADING }).waitFor();
    expect(await moduleCards().allTextContents()).toEqual(['Gestão de Pessoas', 'Gestão de Cartões de Passagem']);
  });

  it('after sign-in loads the state document and, with nothing changed, saves nothing', async () => {
    await app.page.goto(`${app.site.url}/`);
    await app.page.getByRole('heading', { name: SIGN_IN_HEADING }).waitFor();
    await signIn('admin', 'admin123');
    await app.page.getByRole('heading', { name: PICKER_HEADING }).waitFor();
    expect(apiCalls('GET', '/api/state').length).toBeGreaterThanOrEqual(2);
    // Opening must not move the revision: another computer's next save would fail.
    await app.page.waitForTimeout(1500);
    expect(apiCalls('PUT', '/api/state')).toHaveLength(0);
    expect(app.site.double.control.state().revision).toBe(1);
  });
});
