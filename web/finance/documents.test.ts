import { describe, expect, it } from 'vitest';
import ExcelJS from 'exceljs';
import { loadPdfKit } from '../documents/pdfKit';
import { canReadPdf, pdfPages } from '../documents/testSupport';
import { createWorkbook } from '../documents/xlsxKit';
import { evaluateBonus, filterEvaluations } from './bonus';
import { drawBonusPdf, drawFinancialPdf, fillBonusWorkbook, fillFinancialWorkbook, fillTaxWorkbook } from './documents';
import { reportFigures, reportStores } from './reports';
import { dashboardFigures, monthTotals } from './dashboard';

const reportGroups = (...args: Parameters<typeof reportFigures>) => reportFigures(...args).groups;
import { employee, entry, guide, occurrence } from './testRecords';

const kit = await loadPdfKit();

async function readBack(fill: (wb: ExcelJS.Workbook) => void): Promise<ExcelJS.Workbook> {
  const workbook = await createWorkbook();
  fill(workbook as unknown as ExcelJS.Workbook);
  const copy = new ExcelJS.Workbook();
  await copy.xlsx.load(await workbook.xlsx.writeBuffer());
  return copy;
}

const rowValues = (sheet: ExcelJS.Worksheet, n: number) => (sheet.getRow(n).values as unknown[]).slice(1);
/** A group row: merged over the table, its text in the first cell. */
const bandText = (sheet: ExcelJS.Worksheet, n: number) => {
  expect(sheet.getCell(`A${n}`).isMerged).toBe(true);
  return sheet.getCell(`A${n}`).value;
};
const argb = (cell: ExcelJS.Cell) => (cell.fill as ExcelJS.FillPattern | undefined)?.fgColor?.argb;

// ---- bonus --------------------------------------------------------------------

const staff = [
  employee(1, { employee: 'Ana Souza', store: 'Loja Sul', role: 'Caixa' }),
  employee(2, { employee: 'Bruno Lima', store: 'Loja Sul', role: '' }),
  employee(3, { employee: 'Carla Dias', store: 'Loja Centro', role: 'Repositora' }),
];
const bonus = evaluateBonus(staff, [occurrence(2, 'Falta', '2025-03-03')], '2025-03');

describe('bonus documents', () => {
  it.skipIf(!canReadPdf)('PDF: heading, store bars in code order, rows, store totals and the grand total', () => {
    const text = pdfPages(drawBonusPdf(kit, '2025-03', bonus).output('arraybuffer')).join('\n');
    expect(text).toContain('RELATÓRIO DE BONIFICAÇÃO');
    expect(text).toContain('Ciclo: 14/02/2025 a 14/03/2025 | Pagamento: 15/03/2025 | Valor individual: R$ 80,00');
    expect(text.indexOf('LOJA CENTRO')).toBeLessThan(text.indexOf('LOJA SUL'));
    expect(text).toMatch(/Bruno Lima\s+Não elegível\s+Falta em 03\/03\/2025\s+R\$ 0,00/);
    expect(text).toMatch(/TOTAL DA LOJA\s+R\$ 80,00/);
    expect(text).toContain('TOTAL GERAL: R$ 160,00');
  });

  it('XLSX: only the shown evaluations, with their total; the ineligible status in red', async () => {
    const shown = filterEvaluations(bonus, ['Não elegível'], '');
    const sheet = (await readBack((wb) => fillBonusWorkbook(wb as never, '2025-03', shown))).getWorksheet('Bonificação')!;
    expect(sheet.views[0]).toMatchObject({ showGridLines: false });
    expect(sheet.getCell('A1').value).toBe('RELATÓRIO DE BONIFICAÇÃO — MARÇO DE 2025');
    expect(sheet.getCell('A2').value).toBe('Ciclo: 14/02/2025 a 14/03/2025 | Pagamento: 15/03/2025 | Valor individual: R$\u00a080,00');
    expect(bandText(sheet, 4)).toBe('LOJA SUL');
    expect(argb(sheet.getCell('A4'))).toBe('FFE31B23');
    expect(rowValues(sheet, 5)).toEqual(['NOME', 'FUNÇÃO', 'STATUS', 'MOTIVO', 'VALOR']);
    expect(rowValues(sheet, 6)).toEqual(['BRUNO LIMA', '', 'Não elegível', 'Falta em 03/03/2025', 0]);
    expect(sheet.getCell('C6').font).toMatchObject({ bold: true, color: { argb: 'FFDC2626' } });
    expect(rowValues(sheet, 7)).toEqual(['', '', '', 'TOTAL DA LOJA', 0]);
    expect(rowValues(sheet, 9)).toEqual(['', '', '', 'TOTAL GERAL', 0]);
    expect(argb(sheet.getCell('E9'))).toBe('FF166534');
    expect(sheet.getCell('E6').numFmt).toBe('"R$" #,##0.00');
    expect(sheet.columns.map((c) => c.width)).toEqual([42, 30, 18, 48, 16]);
  });

  it('XLSX with no status ticked: headings and a grand total of 0', async () => {
    const sheet = (await readBack((wb) => fillBonusWorkbook(wb as never, '2025-01', []))).getWorksheet('Bonificação')!;
    expect(sheet.getCell('A2').value).toMatch(/^Ciclo: 14\/12\/2024 a 14\/01\/2025/);
    expect(rowValues(sheet, 4)).toEqual(['', '', '', 'TOTAL GERAL', 0]);
  });
});

// ---- financial report -----------------------------------------------------------

const people = [
  employee(1, { employee: 'Ana Souza', store: 'Loja Sul', role: 'Caixa' }),
  employee(2, { employee: 'Bruno Lima', store: 'Loja Norte', role: '' }),
];
const entries = [entry(1, '2025-03', { salary: 1500, advance: 500 })];
const groups = reportGroups(people, entries, '2025-03', ['Loja Norte', 'Loja Sul'], ['salary', 'advance']);

describe('financial report documents', () => {
  it.skipIf(!canReadPdf)('PDF: heading, a store without values keeps its bar and a total of 0', () => {
    const text = pdfPages(drawFinancialPdf(kit, '2025-03', ['salary', 'advance'], groups, new Date(2025, 2, 20, 9, 30)).output('arraybuffer')).join('\n');
    expect(text).toContain('Relatório financeiro');
    expect(text).toMatch(/Mês: 03\/2025 \| Gerado em 20\/03\/2025/);
    expect(text).toContain('Tipos: Pagamento de salário, Pagamento de adiantamento');
    expect(text).toMatch(/LOJA NORTE[\s\S]*NOME\s+FUNÇÃO\s+VALOR\s+TOTAL\s+R\$ 0,00[\s\S]*LOJA SUL/);
    expect(text).toMatch(/ANA SOUZA\s+CAIXA\s+R\$ 2\.000,00/);
    expect(text).toContain('TOTAL GERAL: R$ 2.000,00');
  });

  it.skipIf(!canReadPdf)('PDF without a type reads "Tipos: " and totals 0', () => {
    const none = reportGroups(people, entries, '2025-03', ['Loja Sul'], []);
    const text = pdfPages(drawFinancialPdf(kit, '2025-03', [], none, new Date()).output('arraybuffer')).join('\n');
    expect(text).toMatch(/Tipos:\s*\n/);
    expect(text).toContain('TOTAL GERAL: R$ 0,00');
  });

  it.skipIf(!canReadPdf)('breaks pages before a store past the threshold and prints every row once', () => {
    const many = Array.from({ length: 60 }, (_, i) => employee(100 + i, { employee: `Pessoa ${String(i).padStart(2, '0')}`, store: `Loja ${i % 6}` }));
    const all = reportGroups(many, many.map((e) => entry(e.id, '2025-03', { salary: 10 })), '2025-03', many.map((e) => e.store), ['salary']);
    const pages = pdfPages(drawFinancialPdf(kit, '2025-03', ['salary'], all, new Date()).output('arraybuffer'));
    expect(pages.length).toBeGreaterThan(1);
    const text = pages.join('\n');
    for (let i = 0; i < 60; i++) expect(text.match(new RegExp(`PESSOA ${String(i).padStart(2, '0')}\\b`, 'g'))).toHaveLength(1);
    expect(text).toContain('TOTAL GERAL: R$ 600,00');
  });

  it('XLSX: creator, print set-up, borders, fills and values', async () => {
    const book = await readBack((wb) => fillFinancialWorkbook(wb as never, '2025-03', groups));
    expect(book.creator).toBe('Brunela Tarvo');
    const sheet = book.getWorksheet('Financeiro')!;
    expect(sheet.pageSetup).toMatchObject({ orientation: 'landscape', fitToPage: true, fitToWidth: 1, fitToHeight: 0, printArea: 'A1:C12' });
    expect(sheet.getCell('A1').value).toBe('RELATÓRIO FINANCEIRO — COMPETÊNCIA MARÇO DE 2025');
    expect(bandText(sheet, 3)).toBe('LOJA NORTE');
    expect(rowValues(sheet, 5)).toEqual(['', 'TOTAL', 0]);
    expect(bandText(sheet, 7)).toBe('LOJA SUL');
    expect(argb(sheet.getCell('A7'))).toBe('FF92D050');
    expect(rowValues(sheet, 9)).toEqual(['ANA SOUZA', 'CAIXA', 2000]);
    expect(sheet.getCell('A9').font).toMatchObject({ name: 'Arial', size: 10, bold: true });
    expect(sheet.getCell('C9').border?.left).toEqual({ style: 'thin', color: { argb: 'FF555555' } });
    // The merged store row is bordered to its right edge.
    expect(sheet.getCell('C7').border?.right).toEqual({ style: 'thin', color: { argb: 'FF555555' } });
    expect(sheet.getRow(9).height).toBe(21);
    expect(rowValues(sheet, 12)).toEqual(['', 'TOTAL GERAL', 2000]);
    expect(argb(sheet.getCell('C12'))).toBe('FF1E293B');
    expect(sheet.getRow(12).height).toBe(25);
  });
});

// ---- tax export -------------------------------------------------------------------

describe('tax export', () => {
  it('groups by company with the filter line, frozen rows and the grand total', async () => {
    const guides = [
      guide(1, { description: 'FGTS', category: 'Loja Sul', amount: 300 }),
      guide(2, { description: 'DARF', category: 'Loja Sul', amount: 200.5 }),
      guide(3, { description: 'ISS', category: '', amount: 10 }),
    ];
    const book = await readBack((wb) => fillTaxWorkbook(wb as never, '2025-03', 'Não pagos', guides));
    const sheet = book.getWorksheet('Impostos')!;
    expect(book.creator).toBe('Brunela Tarvo');
    expect(sheet.views[0]).toMatchObject({ state: 'frozen', ySplit: 2, showGridLines: false });
    expect(sheet.getCell('A1').value).toBe('CONTROLE DE IMPOSTOS — MARÇO DE 2025');
    expect(sheet.getCell('A2').value).toBe('FILTRO: NÃO PAGOS');
    expect(bandText(sheet, 4)).toBe('LOJA SUL');
    expect(rowValues(sheet, 5)).toEqual(['NOME DO IMPOSTO', 'EMPRESA', 'VALOR']);
    expect(argb(sheet.getCell('A5'))).toBe('FFE2E8F0');
    expect(rowValues(sheet, 6)).toEqual(['DARF', 'Loja Sul', 200.5]);
    expect(rowValues(sheet, 8)).toEqual(['', 'TOTAL DA EMPRESA', 500.5]);
    expect(bandText(sheet, 10)).toBe('SEM EMPRESA');
    expect(rowValues(sheet, 12)).toEqual(['ISS', '', 10]);
    expect(rowValues(sheet, 15)).toEqual(['', 'TOTAL GERAL', 510.5]);
    expect(sheet.getCell('A6').border?.top).toEqual({ style: 'thin', color: { argb: 'FF94A3B8' } });
    expect(sheet.getCell('C6').numFmt).toBe('"R$" #,##0.00');
  });
});

// ---- employees without a store ------------------------------------------------------

describe('an employee without a store', () => {
  // Older records: an empty store, and no store key at all.
  const { store: _, ...withoutKey } = employee(3, { employee: 'Caio Reis', role: 'Vigia' });
  const mixed = [
    employee(1, { employee: 'Ana Souza', store: 'Loja Sul', role: 'Caixa' }),
    employee(2, { employee: 'Zeca Prado', store: '', role: 'Repositor' }),
    withoutKey as never,
  ];
  const pay = [entry(1, '2025-03', { salary: 1000 }), entry(2, '2025-03', { salary: 500 }), entry(3, '2025-03', { salary: 250 })];
  const everyStore = reportStores(mixed);
  const figures = reportFigures(mixed, pay, '2025-03', everyStore, ['salary']);
  const dashboard = dashboardFigures(mixed, pay, '2025-03', '2025-03-20');

  it('is counted under "Sem loja" on the dashboard and in the financial report, with equal totals', () => {
    expect(everyStore).toEqual(['', 'Loja Sul']);
    expect(dashboard.totals.salary).toBe(1750);
    expect(dashboard.stores.map((s) => [s.store, s.salary])).toEqual([['', 750], ['Loja Sul', 1000]]);
    expect(figures.groups.map((g) => [g.store, g.total])).toEqual([['', 750], ['Loja Sul', 1000]]);
    expect(monthTotals(figures.cardEntries, '2025-03-20').salary).toBe(1750);
  });

  it.skipIf(!canReadPdf)('financial PDF: a "SEM LOJA" band holds both, and the grand total is the dashboard\'s', () => {
    const text = pdfPages(drawFinancialPdf(kit, '2025-03', ['salary'], figures.groups, new Date()).output('arraybuffer')).join('\n');
    expect(text).toMatch(/SEM LOJA[\s\S]*ZECA PRADO\s+REPOSITOR\s+R\$ 500,00[\s\S]*CAIO REIS\s+VIGIA\s+R\$ 250,00[\s\S]*TOTAL\s+R\$ 750,00[\s\S]*LOJA SUL/);
    expect(text).toContain('TOTAL GERAL: R$ 1.750,00');
  });

  it('financial XLSX: the band "SEM LOJA" in the first colour, the grand total the dashboard\'s', async () => {
    const sheet = (await readBack((wb) => fillFinancialWorkbook(wb as never, '2025-03', figures.groups))).getWorksheet('Financeiro')!;
    expect(bandText(sheet, 3)).toBe('SEM LOJA');
    expect(argb(sheet.getCell('A3'))).toBe('FFE31B23');
    expect(rowValues(sheet, 5)).toEqual(['ZECA PRADO', 'REPOSITOR', 500]);
    expect(rowValues(sheet, 7)).toEqual(['', 'TOTAL', 750]);
    expect(bandText(sheet, 9)).toBe('LOJA SUL');
    expect(argb(sheet.getCell('A9'))).toBe('FF92D050');
    expect(rowValues(sheet, 14)).toEqual(['', 'TOTAL GERAL', 1750]);
  });

  const evaluations = evaluateBonus(mixed, [], '2025-03');

  it.skipIf(!canReadPdf)('bonus PDF: the band reads "SEM LOJA" and the grand total counts everyone', () => {
    const text = pdfPages(drawBonusPdf(kit, '2025-03', evaluations).output('arraybuffer')).join('\n');
    expect(text).toMatch(/SEM LOJA[\s\S]*Zeca Prado[\s\S]*Caio Reis[\s\S]*TOTAL DA LOJA\s+R\$ 160,00[\s\S]*LOJA SUL/);
    expect(text).toContain('TOTAL GERAL: R$ 240,00');
  });

  it('bonus XLSX: the band is written and the colours follow the groups', async () => {
    const sheet = (await readBack((wb) => fillBonusWorkbook(wb as never, '2025-03', evaluations))).getWorksheet('Bonificação')!;
    expect(bandText(sheet, 4)).toBe('SEM LOJA');
    expect(argb(sheet.getCell('A4'))).toBe('FFE31B23');
    expect(rowValues(sheet, 8)).toEqual(['', '', '', 'TOTAL DA LOJA', 160]);
    expect(bandText(sheet, 10)).toBe('LOJA SUL');
    expect(argb(sheet.getCell('A10'))).toBe('FF92D050');
    expect(rowValues(sheet, 15)).toEqual(['', '', '', 'TOTAL GERAL', 240]);
  });
});

// ---- money cells ---------------------------------------------------------------------

/** Every number written to the sheet. */
function numbers(sheet: ExcelJS.Worksheet): number[] {
  const found: number[] = [];
  sheet.eachRow((row) => row.eachCell((cell) => {
    if (typeof cell.value === 'number') found.push(cell.value);
  }));
  return found;
}

describe('money cells hold the amount rounded to cents', () => {
  const twoPeople = [employee(1, { store: 'Loja Sul' }), employee(2, { store: 'Loja Sul' })];
  it.each([
    ['tax export "Pagos"', (wb: ExcelJS.Workbook) => fillTaxWorkbook(wb as never, '2025-03', 'Pagos', [
      guide(1, { category: 'Loja Sul', amount: 0.1 }), guide(2, { category: 'Loja Sul', amount: 0.2 }),
      guide(3, { category: 'Loja Norte', amount: 50.03 }), guide(4, { category: 'Loja Norte', amount: 50.06 }),
    ]), 'Impostos', [0.1, 0.2, 0.3, 50.03, 50.06, 100.09], 100.39],
    ['financial report', (wb: ExcelJS.Workbook) => fillFinancialWorkbook(wb as never, '2025-03', reportGroups(
      twoPeople, [entry(1, '2025-03', { salary: 4000.1, advance: 834.79 }), entry(2, '2025-03', { salary: 0.1, advance: 0.2 })],
      '2025-03', ['Loja Sul'], ['salary', 'advance'],
    )), 'Financeiro', [4834.89, 0.3], 4835.19],
  ])('%s', async (_, fill, sheetName, expected, grand) => {
    const sheet = (await readBack(fill)).getWorksheet(sheetName)!;
    const written = numbers(sheet);
    for (const value of written) expect(value).toBe(Math.round(value * 100) / 100);
    for (const value of expected) expect(written).toContain(value);
    expect(written.at(-1)).toBe(grand);
  });
});
