// The AI text helpers of the administrative documents in server mode, against
// the API double on the page's own origin.
import { describe, expect, it } from 'vitest';
import { WARNING_REASON } from '../api-double/server.mjs';
import { useApp } from './harness.ts';

const app = useApp('server', { resetDouble: true });
const calls = (path: string) => app.site.double.control.log().filter((r) => r.method === 'POST' && r.path === path);

async function openAdministrative(page: string) {
  await app.page.goto(`${app.site.url}/`);
  await app.page.getByLabel('Usuário').fill('admin');
  await app.page.getByLabel('Senha').fill('admin123');
  // A successful sign-in reloads the page: choose the module only after that.
  await Promise.all([app.page.waitForEvent('load'), app.page.getByRole('button', { name: 'Entrar' }).click()]);
  await app.page.getByRole('button', { name: 'Entrar no administrativo' }).click();
  await app.page.locator('aside').getByRole('button', { name: page, exact: true }).click();
}

describe('administrative AI helpers', () => {
  it('creates the warning reason for the person\'s gender, disabling its button while the call runs', async () => {
    const page = app.page;
    await openAdministrative('Advertência');
    await page.getByRole('button', { name: 'Preencher manualmente' }).click();
    await page.getByLabel('Nome completo').fill('Carla Dias');
    await page.getByLabel('Sexo').selectOption('Feminino');
    await page.getByLabel('Conte resumidamente o que aconteceu').fill('  saiu antes do horário sem avisar ');

    app.site.double.control.switch({ path: '/api/warning-reason', mode: 'delay', ms: 800 });
    await page.getByRole('button', { name: 'Criar com IA' }).click();
    const busy = page.getByRole('button', { name: 'Criando...' });
    await busy.waitFor();
    expect(await busy.isDisabled()).toBe(true);
    await page.getByText('Motivo criado com IA. Revise antes de gerar.').waitFor();
    const expected = `a colaboradora mencionada ${WARNING_REASON.charAt(0).toLowerCase()}${WARNING_REASON.slice(1)}`;
    expect(await page.getByLabel('Motivo da advertência').inputValue()).toBe(expected);
    expect(calls('/api/warning-reason').map((r) => JSON.parse(r.body))).toEqual([{ description: 'saiu antes do horário sem avisar', gender: 'Feminino' }]);
  });

  it('improves the receipt reference, and a failure keeps the text and shows the server\'s sentence', async () => {
    const page = app.page;
    await openAdministrative('Recibo');
    const reference = page.getByLabel('Referente a');
    await reference.fill('pagamento   de vale');
    await page.getByRole('button', { name: 'Melhorar com IA' }).click();
    await page.getByText('Texto melhorado com IA. Revise antes de gerar.').waitFor();
    expect(await reference.inputValue()).toBe('Pagamento de vale.');
    expect(JSON.parse(calls('/api/improve-text')[0].body)).toEqual({ text: 'pagamento   de vale', context: 'receipt_reference' });

    app.site.double.control.switch({ path: '/api/improve-text', mode: 'fail', status: 503, error: 'Serviço de IA indisponível.' });
    // Accepted at once: an open alert blocks the page, and the click would wait for it.
    const alert = new Promise<string>((done) => page.once('dialog', (d) => void d.accept().then(() => done(d.message()))));
    await page.getByRole('button', { name: 'Melhorar com IA' }).click();
    expect(await alert).toBe('Serviço de IA indisponível.');
    expect(await reference.inputValue()).toBe('Pagamento de vale.');
    expect(await page.getByRole('button', { name: 'Melhorar com IA' }).isEnabled()).toBe(true);
  });
});
