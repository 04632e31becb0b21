// The administrative documents in local mode: a salary receipt prefilled from
// the payroll entry, the simple receipt and the warning letter with the state
// kept while moving among the pages, and the cash-office forms.
import { beforeEach, describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { seedStorage, useApp } from './harness.ts';
import { DIST } from './browser.ts';
import { canReadPdf } from '../../web/documents/testSupport.ts';

// Served with the site's "_headers" rules, so the forms are framed under the real policies.
const app = useApp('local', { siteHeaders: true });
const downloads = mkdtempSync(join(tmpdir(), 'e2e-administrative-'));
const shots = process.env.E2E_SCREENSHOTS;

const pad = (n: number) => String(n).padStart(2, '0');
const now = new Date();
const month = `${now.getFullYear()}-${pad(now.getMonth() + 1)}`;
const today = `${month}-${pad(now.getDate())}`;
const dayMonth = `${pad(now.getDate())}.${pad(now.getMonth() + 1)}`;

const employees = [
  { id: 1, employee: 'Ana Beatriz Souza', cpf: '123.456.789-09', gender: 'Feminino', role: 'Operadora de caixa', store: 'Loja Centro', hiredAt: '2024-02-01' },
  { id: 2, employee: 'Bruno Lima', cpf: '987.654.321-00', gender: 'Masculino', role: 'Repositor', store: 'Loja Sul', hiredAt: '2023-06-12' },
];
const entries = [{ id: 5, employeeId: 1, period: month, salary: 1000.35, advance: 400, vacation: 0, severance: 0 }];

beforeEach(async () => {
  await seedStorage(app.page, {
    fendral_db_v3: JSON.stringify({ employees, events: [] }),
    tarvo_financial_entries: JSON.stringify(entries),
    fendral_stores_v2: JSON.stringify(['Loja Centro', 'Loja Sul']),
    tarvo_company_cnpjs: JSON.stringify({ 'Loja Centro': '11.222.333/0001-44' }),
    tarvo_current_module: 'administrative',
    tarvo_current_page: 'Salário',
  });
  await app.page.goto(`${app.site.url}/`);
  await app.page.getByRole('heading', { name: 'Recibo de Salário' }).waitFor();
});

async function download(page: Page, button: string): Promise<{ name: string; path: string }> {
  const [file] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: button, exact: true }).click()]);
  const path = join(downloads, file.suggestedFilename());
  await file.saveAs(path);
  return { name: file.suggestedFilename(), path };
}

const pdfText = (path: string) => execFileSync('pdftotext', ['-layout', path, '-'], { encoding: 'utf8' });
const goTo = (name: string) => app.page.locator('aside').getByRole('button', { name, exact: true }).click();

async function chooseEmployee(name: string) {
  await app.page.getByPlaceholder('Pesquisar funcionário...').fill(name.split(' ')[0]);
  await app.page.getByRole('option', { name: new RegExp(name) }).getByRole('button').click();
}

async function screenshots(name: string) {
  if (!shots) return;
  for (const theme of ['light', 'dark'] as const) {
    await app.page.evaluate((t) => document.documentElement.classList.toggle('dark', t === 'dark'), theme);
    for (const [w, h] of [[1440, 900], [900, 600]]) {
      await app.page.setViewportSize({ width: w, height: h });
      await app.page.screenshot({ path: join(shots, `administrative-${name}-${theme}-${w}.png`), fullPage: true, animations: 'disabled' });
    }
  }
  await app.page.evaluate(() => document.documentElement.classList.remove('dark'));
  await app.page.setViewportSize({ width: 1440, height: 900 });
}

describe('administrative documents', () => {
  it('builds a salary receipt from the payroll entry, then a receipt and a warning letter for the same person', async () => {
    const page = app.page;
    await chooseEmployee('Ana Beatriz Souza');
    expect(await page.getByLabel('Salário bruto mensal').inputValue()).toBe('1.000,35');
    await page.getByLabel('Loja / empresa').selectOption('Loja Centro');
    await page.getByLabel('Quantidade de dias').fill('19');
    await page.getByRole('button', { name: 'Incluir valor' }).click();
    await page.getByPlaceholder('Nome do valor adicional').fill('Comissão');
    await page.getByRole('group', { name: 'Valores adicionais' }).getByLabel('Valor', { exact: true }).fill('5000');
    await expect.poll(() => page.getByLabel('Valor líquido do recibo', { exact: true }).last().textContent()).toMatch(/683,56/);
    await screenshots('salary');

    const salary = await download(page, 'Gerar recibo de salário');
    expect(salary.name).toBe(`Salário - Ana Souza ${dayMonth}.pdf`);
    await page.getByText('Recibo gerado com sucesso').waitFor();
    if (canReadPdf) {
      const text = pdfText(salary.path).replace(/[ \n]+/g, ' ');
      expect(text).toContain('RECIBO DE PAGAMENTO');
      expect(text).toContain('11.222.333/0001-44');
      expect(text).toMatch(/R\$\s683,56 \(seiscentos e oitenta e três reais e cinquenta e seis centavos\)/);
      expect(text).toMatch(/\+ Saldo de salário - 19 dias trabalhados\s+633,56/);
      expect(text).toMatch(/\+ Comissão\s+50,00/);
    }

    // The advance page prefills the advance; the person and the store stay.
    await goTo('Adiantamento');
    await page.getByRole('heading', { name: 'Recibo de Adiantamento' }).waitFor();
    expect(await page.getByLabel('Valor do adiantamento').inputValue()).toBe('400,00');
    expect(await page.getByLabel('Loja / empresa').inputValue()).toBe('Loja Centro');

    await goTo('Recibo');
    await page.getByRole('heading', { name: 'Recibo simples' }).waitFor();
    expect(await page.getByPlaceholder('Pesquisar funcionário...').inputValue()).toBe('Ana Beatriz Souza');
    await page.getByLabel('Valor', { exact: true }).fill('15000');
    await page.getByLabel('Referente a').fill('reembolso de material');
    // Local mode has no server: the AI call fails with its alert and the text stays.
    // Accepted at once: an open alert blocks the page, and the click would wait for it.
    const alert = new Promise<string>((done) => page.once('dialog', (d) => void d.accept().then(() => done(d.message()))));
    await page.getByRole('button', { name: 'Melhorar com IA' }).click();
    expect(await alert).toContain('precisam do servidor');
    expect(await page.getByLabel('Referente a').inputValue()).toBe('reembolso de material');
    await screenshots('receipt');
    const receipt = await download(page, 'Gerar recibo em PDF');
    expect(receipt.name).toBe(`Recibo - Ana Souza ${dayMonth}.pdf`);
    if (canReadPdf) expect(pdfText(receipt.path).replace(/\s+/g, ' ')).toContain('a importância de R$ 150,00 (cento e cinquenta reais), referente a reembolso de material.');

    await goTo('Advertência');
    await page.getByRole('heading', { name: 'Advertência disciplinar' }).waitFor();
    await chooseEmployee('Bruno Lima');
    await page.getByRole('button', { name: 'Adicionar dia' }).click();
    await page.getByLabel('Data do ocorrido 2').fill(today);
    await screenshots('warning');
    const letter = await download(page, 'Gerar advertência em PDF');
    expect(letter.name).toBe(`Advertência - Bruno Lima ${dayMonth}.pdf`);
    if (canReadPdf) {
      const text = pdfText(letter.path).replace(/\s+/g, ' ');
      expect(text).toContain('ADVERTÊNCIA DISCIPLINAR');
      expect(text).toContain('Colaborador: Bruno Lima');
      expect(text).toMatch(/foi apurado que, no dia \d{2} de \p{L}+ de \d{4}, o colaborador mencionado falta injustificada/u);
    }

    // Back on "Salário" everything typed is still there.
    await goTo('Salário');
    expect(await page.getByLabel('Quantidade de dias').inputValue()).toBe('19');
    expect(await page.getByPlaceholder('Nome do valor adicional').inputValue()).toBe('Comissão');
  });

  it('shows the two blank forms, previews, prints and saves them unchanged', async () => {
    const page = app.page;
    await goTo('Frente de Caixa');
    await page.getByText('2 formulários disponíveis').waitFor();
    await expect.poll(() => framedPdfs(page), { timeout: 20_000 }).toEqual(['/fechamento-geral-caixa.pdf', '/sangria-e-despesa.pdf']);
    await screenshots('cash-office');

    const closingCard = page.locator('article', { hasText: 'Fechamento de Caixa' });
    const [saved] = await Promise.all([page.waitForEvent('download'), closingCard.getByRole('button', { name: 'Baixar PDF' }).click()]);
    expect(saved.suggestedFilename()).toBe('FECHAMENTO_GERAL_CAIXA_PRETO_BRANCO.pdf');
    const savedPath = join(downloads, 'closing.pdf');
    await saved.saveAs(savedPath);
    expect(readFileSync(savedPath).equals(readFileSync(join(DIST, 'fechamento-geral-caixa.pdf')))).toBe(true);

    // "Imprimir" opens the form in a tab of its own.
    const withdrawalCard = page.locator('article', { hasText: 'Sangrias e Despesas' });
    const [tab] = await Promise.all([page.context().waitForEvent('page'), withdrawalCard.getByRole('button', { name: 'Imprimir' }).click()]);
    expect(new URL(tab.url()).pathname).toBe('/sangria-e-despesa.pdf');
    await tab.close();

    await page.getByRole('button', { name: 'Visualizar Sangrias e Despesas' }).click();
    const dialog = page.getByRole('dialog', { name: 'Prévia de Sangrias e Despesas' });
    await dialog.waitFor();
    expect(await page.evaluate(() => getComputedStyle(document.body).overflow)).toBe('hidden');
    await expect.poll(() => page.frames().filter((f) => f.url().endsWith('/sangria-e-despesa.pdf')).length, { timeout: 20_000 }).toBeGreaterThan(0);
    await screenshots('cash-office-preview');
    await dialog.getByText('Prévia do documento original').click();
    expect(await dialog.isVisible()).toBe(true);
    const [fromPreview] = await Promise.all([page.waitForEvent('download'), dialog.getByRole('button', { name: 'Baixar PDF' }).click()]);
    expect(fromPreview.suggestedFilename()).toBe('documento.pdf');
    await page.mouse.click(5, 5);
    await dialog.waitFor({ state: 'detached' });
    expect(await page.evaluate(() => getComputedStyle(document.body).overflow)).not.toBe('hidden');
    // Escape closes the preview too.
    await page.getByRole('button', { name: 'Visualizar Sangrias e Despesas' }).click();
    await dialog.waitFor();
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
  });

  it('lets only the application itself frame the forms', async () => {
    const page = app.page;
    const elsewhere = 'http://elsewhere.test';
    await page.context().route(`${elsewhere}/**`, (route) =>
      route.fulfill({ contentType: 'text/html', body: `<iframe src="${app.site.url}/sangria-e-despesa.pdf"></iframe>` }),
    );
    await page.goto(`${elsewhere}/`);
    await expect.poll(() => page.frames().some((f) => f.url().startsWith('chrome-error:')), { timeout: 20_000 }).toBe(true);
    expect(await framedPdfs(page)).toEqual([]);
  });
});

/**
 * Paths of the forms the browser's PDF viewer has laid out in a frame of the
 * page: the viewer's innermost frame sizes its "#sizer" to the document.
 */
async function framedPdfs(page: Page): Promise<string[]> {
  const paths: string[] = [];
  for (const frame of page.frames()) {
    if (!frame.url().startsWith(app.site.url) || frame === page.mainFrame()) continue;
    const laidOut = await frame.evaluate(() => parseFloat(document.querySelector<HTMLElement>('#sizer')?.style.height ?? '') > 0).catch(() => false);
    if (laidOut) paths.push(new URL(frame.url()).pathname);
  }
  return [...new Set(paths)].sort();
}
