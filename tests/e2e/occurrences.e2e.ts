// The occurrences page in local mode: recording, the list and the three
// monthly documents as the browser downloads them.
import { beforeEach, describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import ExcelJS from 'exceljs';
import { useApp } from './harness.ts';
import { canReadPdf } from '../../web/documents/testSupport.ts';

const app = useApp('local');
const downloads = mkdtempSync(join(tmpdir(), 'e2e-occurrences-'));
const shots = process.env.E2E_SCREENSHOTS;

const pad = (n: number) => String(n).padStart(2, '0');
const now = new Date();
const month = `${now.getFullYear()}-${pad(now.getMonth() + 1)}`;
const firstDay = `${month}-01`;

const employees = [
  { id: 1, employee: 'Ana Souza', role: 'Operadora de caixa', store: 'Loja Centro', hiredAt: '2024-02-01', receivesTransit: true },
  { id: 2, employee: 'Bruno Lima', role: 'Repositor', store: 'Loja Sul', hiredAt: '2023-06-12', receivesTransit: false },
];
const occurrences = [{ id: 10, employeeId: 2, type: 'Falta', date: firstDay, note: '' }];

beforeEach(async () => {
  // Stored before the page's own scripts run, once per test (a reload keeps what the page wrote).
  await app.page.addInitScript(
    ([db, items]) => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('fendral_db_v3', db);
      localStorage.setItem('fendral_hr_occurrences', items);
      localStorage.setItem('fendral_stores_v2', JSON.stringify(['Loja Centro', 'Loja Sul']));
      localStorage.setItem('tarvo_current_module', 'people');
      localStorage.setItem('tarvo_current_page', 'Ocorrências');
    },
    [JSON.stringify({ employees, events: [] }), JSON.stringify(occurrences)],
  );
  await app.page.goto(`${app.site.url}/`);
  await app.page.getByRole('heading', { name: 'Ocorrências mensais' }).waitFor();
});

async function download(button: string): Promise<{ name: string; path: string }> {
  const [file] = await Promise.all([app.page.waitForEvent('download'), app.page.getByRole('button', { name: button }).click()]);
  const path = join(downloads, file.suggestedFilename());
  await file.saveAs(path);
  return { name: file.suggestedFilename(), path };
}

const pdfText = (path: string) => execFileSync('pdftotext', ['-layout', path, '-'], { encoding: 'utf8' });

describe('occurrences page', () => {
  it('records an advance, lists it and keeps it after a reload', async () => {
    await app.page.getByPlaceholder('Pesquisar funcionário...').fill('Ana');
    await app.page.getByRole('option', { name: /Ana Souza/ }).getByRole('button').click();
    await app.page.getByRole('form', { name: 'Registrar ocorrência' }).locator('select').selectOption('Vale');
    await app.page.getByPlaceholder('Valor do vale').fill('15075');
    expect(await app.page.getByPlaceholder('Valor do vale').inputValue()).toBe('150,75');
    if (shots) await app.page.screenshot({ path: join(shots, 'occurrences-form.png'), fullPage: true });
    await app.page.getByRole('button', { name: 'Registrar' }).click();
    await app.page.getByText('Vale registrado com sucesso').waitFor();
    await app.page.getByRole('cell', { name: /Descontar vale R\$\s150,75/ }).waitFor();
    if (shots) await app.page.screenshot({ path: join(shots, 'occurrences-list.png'), fullPage: true });

    await app.page.reload();
    await app.page.getByRole('cell', { name: /Descontar vale R\$\s150,75/ }).waitFor();
    const stored = await app.page.evaluate(() => JSON.parse(localStorage.getItem('fendral_hr_occurrences') ?? '[]'));
    expect(stored).toHaveLength(2);
    expect(stored[1]).toMatchObject({ employeeId: 1, type: 'Vale', amount: 150.75, note: '' });
  });

  it('downloads the accounting PDF, the summary PDF and the workbook of the month', async () => {
    await app.page.getByLabel('Tipo de relatório').selectOption('contabilidade');
    const accounting = await download('Gerar PDF');
    expect(accounting.name).toBe(`contabilidade-rh-${month}.pdf`);
    expect(readFileSync(accounting.path).subarray(0, 5).toString('latin1')).toBe('%PDF-');
    if (canReadPdf) {
      const accountingText = pdfText(accounting.path);
      expect(accountingText).toContain('RELATÓRIO PARA CONTABILIDADE');
      expect(accountingText).toMatch(/ANA SOUZA[\s\S]*DESCONTAR PASSAGEM/);
      expect(accountingText).toMatch(/BRUNO LIMA[\s\S]*FALTA/);
    }

    await app.page.getByLabel('Tipo de relatório').selectOption('resumo');
    const summary = await download('Gerar PDF');
    expect(summary.name).toBe(`relatorio-rh-${month}.pdf`);
    if (canReadPdf) expect(pdfText(summary.path)).toMatch(/Bruno Lima\s+Loja Sul\s+1\s+0/);

    const workbookFile = await download('Gerar Excel');
    expect(workbookFile.name).toBe(`relatorio-rh-${month}.xlsx`);
    const workbook = new ExcelJS.Workbook();
    await workbook.xlsx.load(new Uint8Array(readFileSync(workbookFile.path)).buffer);
    const sheet = workbook.getWorksheet('Relatório RH');
    expect(sheet?.getCell('C3').value).toBe(`Mês: ${month.slice(5)}/${month.slice(0, 4)} | Loja: Todas`);
    expect(sheet?.getImages()).toHaveLength(1);
    expect(sheet?.getRow(7).values).toEqual([undefined, 'Bruno Lima', 'Loja Sul', 1, 0, 0, 0, 0, 0, 0]);
  });
});
