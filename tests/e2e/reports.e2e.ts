// The HR and transit report pages in local mode: choosing, filtering and the
// documents as the browser downloads them.
import { describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import ExcelJS from 'exceljs';
import type { Page } from 'playwright-core';
import { useApp } from './harness.ts';
import { canReadPdf } from '../../web/documents/testSupport.ts';

const app = useApp('local');
const downloads = mkdtempSync(join(tmpdir(), 'e2e-reports-'));
const shots = process.env.E2E_SCREENSHOTS;

const pad = (n: number) => String(n).padStart(2, '0');
const now = new Date();
const month = `${now.getFullYear()}-${pad(now.getMonth() + 1)}`;
const lastDay = `${month}-${pad(new Date(now.getFullYear(), now.getMonth() + 1, 0).getDate())}`;

const base = {
  role: 'Caixa', hiredAt: '2024-02-01', cardType: 'Rodalto', card: '', cardDailyFare: 4.5, advance: 3,
  scheduleType: '6x1', workDays: [1, 2, 3, 4, 5], receivesTransit: true, active: true, employmentStatus: 'Ativo',
};
const employees = [
  { ...base, id: 1, employee: 'Ana Souza', cpf: '111.111.111-11', store: 'Loja Centro', rechargeDate: '2026-01-05' },
  { ...base, id: 2, employee: 'Bruno Lima', cpf: '222.222.222-22', store: 'Loja Norte', rechargeDate: '2026-01-20', receivesTransit: false },
  { ...base, id: 3, employee: 'Carla Dias', cpf: '333.333.333-33', store: 'Loja Centro', rechargeDate: '2026-01-10' },
];
const occurrences = [
  { id: 10, employeeId: 2, type: 'Falta', date: `${month}-02`, note: '' },
  { id: 11, employeeId: 1, type: 'Vale', date: `${month}-03`, amount: 40, note: '' },
];

async function open(page: Page, module: string, pageName: string, theme = 'light') {
  // Stored before the page's own scripts run: the page writes its own state back as it leaves.
  // The scripts of earlier calls run first, so the latest call decides.
  await page.addInitScript(
    ([db, items, mod, name, th]) => {
      localStorage.setItem('fendral_db_v3', db);
      localStorage.setItem('fendral_hr_occurrences', items);
      localStorage.setItem('fendral_stores_v2', JSON.stringify(['Loja Centro', 'Loja Norte']));
      localStorage.setItem('tarvo_current_module', mod);
      localStorage.setItem('tarvo_current_page', name);
      localStorage.setItem('fendral_theme', th);
    },
    [JSON.stringify({ employees, events: [] }), JSON.stringify(occurrences), module, pageName, theme],
  );
  await page.goto(`${app.site.url}/`);
}

async function download(page: Page, button: RegExp | string): Promise<{ name: string; path: string }> {
  const [file] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: button }).click()]);
  const path = join(downloads, file.suggestedFilename());
  await file.saveAs(path);
  return { name: file.suggestedFilename(), path };
}

const pdfText = (path: string) => execFileSync('pdftotext', ['-layout', path, '-'], { encoding: 'utf8' });

async function readWorkbook(path: string): Promise<ExcelJS.Workbook> {
  const workbook = new ExcelJS.Workbook();
  await workbook.xlsx.load(new Uint8Array(readFileSync(path)).buffer);
  return workbook;
}

async function screenshots(page: Page, module: string, pageName: string, heading: string, prefix: string, prepare?: () => Promise<void>) {
  if (!shots) return;
  for (const theme of ['light', 'dark']) {
    for (const [width, height] of [[1440, 900], [900, 600]]) {
      await page.setViewportSize({ width, height });
      await open(page, module, pageName, theme);
      await page.getByRole('heading', { level: 1, name: heading, exact: true }).waitFor();
      await prepare?.();
      await page.screenshot({ path: join(shots, `${prefix}-${theme}-${width}.png`) });
    }
  }
  await page.setViewportSize({ width: 1440, height: 900 });
}

describe('HR reports page', () => {
  it('shows the chosen types in order of choice and downloads both documents', async () => {
    const page = app.page;
    await open(page, 'people', 'Relatórios');
    await page.getByRole('heading', { name: 'Relatórios de Recursos Humanos' }).waitFor();
    await page.getByRole('button', { name: /Tipos:/ }).click();
    const list = page.getByRole('group', { name: 'Tipos' });
    await list.getByLabel('Completo').uncheck();
    await list.getByLabel('Vales').check();
    await list.getByLabel('Faltas').check();
    await list.getByLabel('Contabilidade').check();
    await page.keyboard.press('Escape');
    await expect.poll(() => page.getByRole('region').getByRole('heading', { level: 2 }).allTextContents()).toEqual(['Vales', 'Faltas', 'Contabilidade']);
    await page.getByRole('region', { name: 'Faltas' }).getByRole('cell', { name: 'Bruno Lima' }).waitFor();

    const pdf = await download(page, 'Gerar PDF');
    expect(pdf.name).toBe(`rh-relatorios-${month}-01-a-${lastDay}.pdf`);
    if (canReadPdf) {
      const text = pdfText(pdf.path);
      expect(text).toContain('| Todas as lojas | 6 registro(s)');
      expect(text.indexOf('Vales')).toBeLessThan(text.indexOf('Faltas'));
      expect(text).toMatch(/PASSAGENS[\s\S]*Ana Souza\s+Descontar passagem/);
    }
    const xlsx = await download(page, 'Gerar Excel');
    expect(xlsx.name).toBe(`rh-relatorios-${month}-01-a-${lastDay}.xlsx`);
    const sheet = (await readWorkbook(xlsx.path)).getWorksheet('Relatórios RH');
    expect(sheet?.getCell('A5').value).toBe('VALES');
    expect(sheet?.getImages()).toHaveLength(1);

    await screenshots(page, 'people', 'Relatórios', 'Relatórios de Recursos Humanos', 'hr-reports', async () => {
      await page.getByRole('button', { name: /Tipos:/ }).click();
      await page.getByRole('group', { name: 'Tipos' }).getByLabel('Contabilidade').check();
      await page.getByRole('group', { name: 'Tipos' }).getByLabel('Vales').check();
    });
  });
});

describe('transit reports page', () => {
  it('filters the month\'s plan rows and downloads both documents', async () => {
    const page = app.page;
    await open(page, 'transit', 'Relatórios');
    await page.getByRole('heading', { level: 1, name: 'Relatórios', exact: true }).waitFor();
    await page.getByLabel('Selecionar dia, mês e ano').fill('2026-03-10');
    await expect.poll(() => page.getByText(/registro\(s\) encontrado\(s\)/).textContent()).toBe('2 registro(s) encontrado(s)');
    await page.getByRole('main').getByRole('combobox', { name: /^Loja/ }).selectOption('Loja Centro');
    await page.getByLabel('Data final').fill('2026-03-06');
    await expect.poll(() => page.getByText(/registro\(s\) encontrado\(s\)/).textContent()).toBe('1 registro(s) encontrado(s)');

    const xlsx = await download(page, /Planilha Excel/);
    expect(xlsx.name).toBe('relatorio-recargas-filtrado.xlsx');
    const sheet = (await readWorkbook(xlsx.path)).getWorksheet('Recargas');
    expect(sheet?.getCell('A8').value).toBe('Ana Souza');
    expect(sheet?.getCell('E8').value).toEqual(new Date(Date.UTC(2026, 2, 5)));
    expect(sheet?.getCell('E5').numFmt).toBe('R$ #,##0.00');
    expect(sheet?.getCell('H5').value).toBe(1);
    expect(sheet?.autoFilter).toBe('A7:H8');

    const pdf = await download(page, /Relatório em PDF/);
    expect(pdf.name).toBe('relatorio-recargas-filtrado.pdf');
    // The logo is shrunk and deflated before it goes in: at full size it alone made 6 MB.
    expect(statSync(pdf.path).size).toBeLessThan(300_000);
    if (canReadPdf) {
      const text = pdfText(pdf.path);
      expect(text).toMatch(/Loja: Loja Centro\s+\|\s+Funcionário: Todos os funcionários\s+\|\s+De: Sem data inicial\s+\|\s+Até: 06/);
      expect(text).toMatch(/Ana Souza\s+Loja Centro\s+Rodalto/);
      expect(text).toContain('Página 1 de 1');
    }

    await page.getByRole('button', { name: 'Limpar filtros' }).click();
    await page.getByLabel('Data inicial').fill('2026-03-25');
    await expect.poll(() => page.getByRole('button', { name: /Planilha Excel/ }).isDisabled()).toBe(true);

    await screenshots(page, 'transit', 'Relatórios', 'Relatórios', 'transit-reports');
  });
});
