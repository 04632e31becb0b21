// The finance module in local mode: payroll entries typed on "Cadastros", the
// dashboard's figures, a tax guide and its workbook, the bonus and the
// financial report as the browser downloads them, and the hidden list in the
// settings. Set E2E_SCREENSHOTS to a folder to keep screenshots of each page
// in both themes at 1440×900 and 900×600.
import { beforeEach, describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import ExcelJS from 'exceljs';
import type { Page } from 'playwright-core';
import { seedStorage, useApp } from './harness.ts';
import { canReadPdf } from '../../web/documents/testSupport.ts';

const app = useApp('local');
const downloads = mkdtempSync(join(tmpdir(), 'e2e-finance-'));
const shots = process.env.E2E_SCREENSHOTS;

const pad = (n: number) => String(n).padStart(2, '0');
const now = new Date();
const month = `${now.getFullYear()}-${pad(now.getMonth() + 1)}`;
const today = `${month}-${pad(now.getDate())}`;
const longAgo = `${now.getFullYear() - 2}-01-10`;

const employees = [
  { id: 1, employee: 'Ana Souza', role: 'Operadora de caixa', store: 'Loja Centro', hiredAt: longAgo, gender: 'Feminino' },
  { id: 2, employee: 'Bruno Lima', role: 'Repositor', store: 'Loja Sul', hiredAt: longAgo, gender: 'Masculino', terminationDate: `${month}-01`, active: false, employmentStatus: 'Desligado' },
];

beforeEach(async () => {
  await seedStorage(app.page, {
    fendral_db_v3: JSON.stringify({ employees, events: [] }),
    fendral_stores_v2: JSON.stringify(['Loja Centro', 'Loja Sul']),
    tarvo_current_module: 'finance',
    tarvo_current_page: 'Cadastros',
  });
  await app.page.goto(`${app.site.url}/`);
  await app.page.getByRole('heading', { name: 'Cadastros financeiros' }).waitFor();
});

async function download(page: Page, button: string | RegExp): Promise<{ name: string; path: string }> {
  const [file] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: button }).click()]);
  const path = join(downloads, file.suggestedFilename());
  await file.saveAs(path);
  return { name: file.suggestedFilename(), path };
}

const pdfText = (path: string) => execFileSync('pdftotext', ['-layout', path, '-'], { encoding: 'utf8' });
const stored = (page: Page, key: string) => page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? '[]'), key);
const go = (page: Page, name: string) => page.getByRole('navigation').getByRole('button', { name, exact: true }).click();

async function screenshots(page: Page, name: string) {
  if (!shots) return;
  for (const dark of [false, true]) {
    await page.evaluate((on) => document.documentElement.classList.toggle('dark', on), dark);
    for (const [w, h] of [[1440, 900], [900, 600]]) {
      await page.setViewportSize({ width: w, height: h });
      // Let the sidebar finish sliding after the resize; only the picture depends on it.
      await page.waitForTimeout(400);
      await page.screenshot({ path: join(shots, `finance-${name}-${dark ? 'dark' : 'light'}-${w}x${h}.png`) });
    }
  }
  await page.evaluate(() => document.documentElement.classList.remove('dark'));
  await page.setViewportSize({ width: 1440, height: 900 });
}

async function readWorkbook(path: string): Promise<ExcelJS.Workbook> {
  const workbook = new ExcelJS.Workbook();
  await workbook.xlsx.load(new Uint8Array(readFileSync(path)).buffer);
  return workbook;
}

describe('finance module', () => {
  it('records payroll amounts, totals them on the dashboard and reports them', async () => {
    const page = app.page;
    await page.getByLabel('Salário mensal de Ana Souza', { exact: true }).fill('1500');
    await page.getByLabel('Data do pagamento: Salário mensal de Ana Souza').fill(today);
    // A number input blank for 0 still takes "0,50" typed key by key.
    await page.getByLabel('Adiantamento de Bruno Lima', { exact: true }).pressSequentially('0,50');
    await expect.poll(() => stored(page, 'tarvo_financial_entries')).toEqual([
      expect.objectContaining({ employeeId: 1, period: month, salary: 1500, salaryPaidAt: today }),
      expect.objectContaining({ employeeId: 2, period: month, advance: 0.5 }),
    ]);
    // A dot groups thousands; a filled field is selected when clicked, so typing replaces it.
    const vacation = page.getByLabel('Férias de Ana Souza', { exact: true });
    const vacationOfAna = async () => (await stored(page, 'tarvo_financial_entries')).find((e: { employeeId: number }) => e.employeeId === 1)?.vacation;
    await vacation.pressSequentially('1.850');
    await expect.poll(vacationOfAna).toBe(1850);
    await page.keyboard.press('Tab');
    expect(await vacation.inputValue()).toBe('1.850,00');
    await vacation.click();
    await vacation.pressSequentially('2.000,00');
    await expect.poll(vacationOfAna).toBe(2000);
    await page.keyboard.press('Tab');
    await vacation.click();
    await page.keyboard.press('Backspace');
    await expect.poll(vacationOfAna).toBe(0);
    expect(await page.getByLabel('Salário mensal de Ana Souza', { exact: true }).inputValue()).toBe('1.500,00');
    await screenshots(page, 'registrations');

    // Clearing the month input leaves the period alone.
    await page.locator('input[type="month"]').fill('');
    await page.getByRole('navigation').getByRole('button', { name: 'Dashboard' }).click();
    await page.getByRole('heading', { name: 'Gestão Financeira' }).waitFor();
    expect(await page.locator('input[type="month"]').inputValue()).toBe(month);
    await page.getByRole('button', { name: /Total já pago/ }).getByText('R$ 1.500,00').waitFor();
    await page.getByRole('button', { name: /Pendente/ }).getByText('R$ 0,50').waitFor();
    await page.getByRole('button', { name: /Total geral/ }).click();
    const dialog = page.getByRole('dialog', { name: 'Total geral' });
    await dialog.getByText(/Salário: R\$\s1\.500,00 · /).waitFor();
    await screenshots(page, 'dashboard-drilldown');
    await dialog.getByRole('button', { name: 'Fechar' }).click();
    // Escape closes the drill-down too.
    await page.getByRole('button', { name: /Pendente\s*Saída prevista/ }).click();
    await page.getByRole('dialog', { name: 'Pendente' }).waitFor();
    await page.keyboard.press('Escape');
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    await screenshots(page, 'dashboard');

    await go(page, 'Relatórios');
    await page.getByRole('heading', { name: 'Relatórios Financeiros' }).waitFor();
    await screenshots(page, 'reports');
    const pdf = await download(page, /Gerar relatório em PDF/);
    expect(pdf.name).toBe(`financeiro-${month}.pdf`);
    if (canReadPdf) {
      const text = pdfText(pdf.path);
      expect(text).toMatch(/ANA SOUZA\s+OPERADORA DE CAIXA\s+R\$ 1\.500,00/);
      expect(text).toContain('TOTAL GERAL: R$ 1.500,50');
    }
    const xlsx = await download(page, /Gerar planilha Excel/);
    expect(xlsx.name).toBe(`financeiro-${month}.xlsx`);
    const sheet = (await readWorkbook(xlsx.path)).getWorksheet('Financeiro')!;
    expect(sheet.getCell('A3').value).toBe('LOJA CENTRO');
    expect((sheet.getRow(5).values as unknown[]).slice(1)).toEqual(['ANA SOUZA', 'OPERADORA DE CAIXA', 1500]);
  });

  it('keeps tax guides and exports the month', async () => {
    const page = app.page;
    await go(page, 'Impostos');
    const form = page.getByRole('form', { name: 'Guia de imposto' });
    await form.getByPlaceholder('Ex.: DARF, FGTS, ICMS').fill('DARF');
    await form.locator('select').selectOption('Loja Sul');
    await form.getByPlaceholder('0,00').fill('123456');
    expect(await form.getByPlaceholder('0,00').inputValue()).toBe('1.234,56');
    await form.getByLabel('Guia já paga').check();
    const register = form.getByRole('button', { name: 'Cadastrar guia' });
    await register.click();
    await page.getByText('Guia cadastrada').waitFor();
    // The toast never covers the control just used.
    const [button, toast] = [await register.boundingBox(), await page.getByTestId('toast').boundingBox()];
    const apart = !button || !toast || button.x + button.width <= toast.x || toast.x + toast.width <= button.x
      || button.y + button.height <= toast.y || toast.y + toast.height <= button.y;
    expect(apart, `button ${JSON.stringify(button)}, toast ${JSON.stringify(toast)}`).toBe(true);
    await page.locator('tbody').getByRole('cell', { name: 'R$ 1.234,56' }).waitFor();
    await screenshots(page, 'taxes');
    await page.locator('input[type="month"]').fill('');
    const file = await download(page, /Gerar planilha Excel/);
    expect(file.name).toBe(`impostos-${month}.xlsx`);
    const sheet = (await readWorkbook(file.path)).getWorksheet('Impostos')!;
    expect(sheet.getCell('A2').value).toBe('FILTRO: TODOS');
    expect((sheet.getRow(6).values as unknown[]).slice(1)).toEqual(['DARF', 'Loja Sul', 1234.56]);
    expect(await stored(page, 'tarvo_tax_entries')).toEqual([expect.objectContaining({ description: 'DARF', paid: true, paidAt: today })]);
  });

  it('evaluates the bonus and hides a terminated employee until brought back in the settings', async () => {
    const page = app.page;
    await go(page, 'Bonificação');
    await page.getByText('Ciclo avaliado:').waitFor();
    await page.getByRole('cell', { name: 'Ana Souza' }).waitFor();
    // The information box follows the dark theme instead of staying pale.
    await page.getByRole('button', { name: 'Alternar tema' }).click();
    const infoBox = page.getByText('Ciclo avaliado:').locator('xpath=../..');
    await expect.poll(() => infoBox.evaluate((el) => getComputedStyle(el).backgroundColor)).not.toBe('rgb(240, 253, 244)');
    const lightness = await infoBox.evaluate((el) => {
      const [r, g, b] = (getComputedStyle(el).backgroundColor.match(/[\d.]+/g) ?? []).map(Number);
      const a = getComputedStyle(el).backgroundColor.startsWith('rgba') ? Number(getComputedStyle(el).backgroundColor.match(/[\d.]+/g)?.[3]) : 1;
      return (r + g + b) / 3 * a; // a translucent tint over the dark page counts by its share
    });
    expect(lightness).toBeLessThan(80);
    await page.getByRole('button', { name: 'Alternar tema' }).click();
    await screenshots(page, 'bonus');
    const pdf = await download(page, 'Gerar PDF');
    expect(pdf.name).toBe(`bonificacao-${month}.pdf`);
    if (canReadPdf) expect(pdfText(pdf.path)).toContain('RELATÓRIO DE BONIFICAÇÃO');
    const xlsx = await download(page, 'Gerar Excel');
    expect(xlsx.name).toBe(`bonificacao-${month}.xlsx`);
    expect((await readWorkbook(xlsx.path)).getWorksheet('Bonificação')?.getCell('A4').value).toBe('LOJA CENTRO');

    await go(page, 'Cadastros');
    await page.getByRole('article', { name: 'Bruno Lima' }).getByRole('button', { name: 'Salvar e ocultar' }).click();
    await page.getByText('Mostrando 1 de 2 funcionário(s)').waitFor();
    await page.getByRole('button', { name: 'Configurações' }).click();
    await page.getByRole('tab', { name: 'Ocultados do financeiro' }).click();
    const card = page.getByRole('article', { name: 'Bruno Lima' });
    await card.getByText('Salvo e ocultado').waitFor();
    await screenshots(page, 'settings-hidden');
    await card.getByRole('button', { name: 'Voltar para cadastros' }).click();
    await page.getByText('Nenhum funcionário encontrado.').waitFor();
  });
});
