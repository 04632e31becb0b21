import { describe, expect, it } from 'vitest';
import { loadPdfKit } from '../../documents/pdfKit';
import { canReadPdf, pdfPages, TINY_PNG_DATA_URL } from '../../documents/testSupport';
import { accountingBlocks, drawAccountingPdf, nextBlockStart } from './accountingReport';
import { drawSummaryPdf, fillSummaryWorkbook, summaryRows } from './summaryReport';
import { occurrencesOfMonth, summarize } from './monthView';
import { employee, occurrence } from './testRecords';
import { createWorkbook } from '../../documents/xlsxKit';
import ExcelJS from 'exceljs';

const transit = { receivesTransit: true };
const noTransit = { receivesTransit: false };
const staff = [
  employee(1, { employee: 'Ana Beatriz Souza', ...noTransit }),
  employee(2, { employee: 'Bruno Lima', ...transit }),
  employee(3, { employee: 'Carla Dias', formalEmployment: false, ...transit }),
  employee(4, { employee: 'Davi Rocha', receivesTransit: false, receivesCostAssistance: true, costAssistanceAmount: 150 }),
  employee(5, { employee: 'Elisa Prado', ...noTransit }),
];
const items = [
  occurrence(1, 'Falta', '2026-03-03'),
  occurrence(1, 'Atestado', '2026-03-10'),
  occurrence(1, 'Atraso', '2026-03-11', { hours: 1, minutes: 30 }),
  occurrence(1, 'Vale', '2026-03-20', { amount: 1234.5 }),
  occurrence(1, 'Feriado trabalhado', '2026-03-08'),
  occurrence(3, 'Falta', '2026-03-04'),
  occurrence(4, 'Atestado', '2026-03-05', { days: 2 }),
  occurrence(5, 'Atraso', '2026-03-06', { hours: 0, minutes: 45 }),
  occurrence(5, 'Aviso', '2026-03-07', { endDate: '2026-04-05' }),
  occurrence(5, 'Férias', '2026-03-21', { endDate: '2026-03-30' }),
];
const month = occurrencesOfMonth(items, staff, '2026-03');
const summaries = summarize(staff, month);

describe('accounting report contents', () => {
  const blocks = accountingBlocks(summaries, month);

  it('lists formal employees with payroll occurrences or the transit benefit, in register order', () => {
    // Carla has no labour card, Elisa only late arrivals, a notice and vacations.
    expect(blocks.map((b) => b.name)).toEqual(['Ana Beatriz Souza', 'Bruno Lima', 'Davi Rocha']);
  });

  it('writes the lines of the month latest first, then the transit deduction', () => {
    const [ana, bruno, davi] = blocks;
    expect(ana.lines).toEqual([
      ['DESCONTAR VALE', '20/03/2026', 'R$\u00a01.234,50 do dia 20/03/2026'],
      ['ATESTADO', '10/03/2026', '1 dia(s)'],
      ['FERIADO TRABALHADO', '08/03/2026', ''],
      ['FALTA', '03/03/2026', ''],
    ]);
    expect(bruno.lines).toEqual([['DESCONTAR PASSAGEM', '', '']]);
    // Cost assistance instead of transport cards: nothing to deduct.
    expect(davi.lines).toEqual([['ATESTADO', '05/03/2026', '2 dia(s)']]);
  });
});

describe('page breaks of the accounting report', () => {
  it.each([
    [42, { y: 42, newPage: false }],
    [175, { y: 175, newPage: false }],
    [175.01, { y: 18, newPage: true }],
  ])('a block at y %s', (y, expected) => {
    expect(nextBlockStart(y)).toEqual(expected);
  });

  it.skipIf(!canReadPdf)('starts a new page instead of a block past the threshold', async () => {
    const kit = await loadPdfKit();
    const many = Array.from({ length: 14 }, (_, i) => employee(100 + i, { employee: `Pessoa ${String(i + 1).padStart(2, '0')}`, ...transit }));
    const doc = drawAccountingPdf(kit, {
      month: '2026-03', store: 'Todas', logo: null,
      blocks: accountingBlocks(summarize(many, []), []),
    });
    const pages = pdfPages(doc.output('arraybuffer'));
    expect(pages.length).toBeGreaterThan(1);
    const all = pages.join('\n');
    for (let i = 1; i <= 14; i++) expect(all.match(new RegExp(`PESSOA ${String(i).padStart(2, '0')}`, 'g'))).toHaveLength(1);
    // No block is cut from its table: each page holds whole blocks.
    for (const page of pages) {
      expect(page.match(/PESSOA \d\d/g)?.length).toBe(page.match(/DESCONTAR PASSAGEM/g)?.length);
    }
  });
});

describe('columns of the accounting report', () => {
  it('have the same widths in every block, whatever their content', async () => {
    const kit = await loadPdfKit();
    // Where each table drew its head cells: left edge and width per column.
    const tables: Array<Array<[number, number]>> = [];
    const measuring = {
      ...kit,
      table: (doc: Parameters<typeof kit.table>[0], options: Parameters<typeof kit.table>[1]) => {
        const columns: Array<[number, number]> = [];
        tables.push(columns);
        return kit.table(doc, {
          ...options,
          didDrawCell: (data) => {
            if (data.section === 'head') columns[data.column.index] = [Number(data.cell.x.toFixed(2)), Number(data.cell.width.toFixed(2))];
          },
        });
      },
    };
    drawAccountingPdf(measuring, { month: '2026-03', store: 'Todas', blocks: accountingBlocks(summaries, month), logo: null });
    expect(tables.length).toBeGreaterThan(1);
    for (const columns of tables) expect(columns).toEqual(tables[0]);
  });
});

describe.skipIf(!canReadPdf)('the monthly PDFs read back', () => {
  it('accounting report: header, blocks and lines', async () => {
    const kit = await loadPdfKit();
    const doc = drawAccountingPdf(kit, { month: '2026-03', store: 'Todas', blocks: accountingBlocks(summaries, month), logo: TINY_PNG_DATA_URL });
    const [page, ...rest] = pdfPages(doc.output('arraybuffer'));
    expect(rest).toHaveLength(0);
    expect(page).toContain('RELATÓRIO PARA CONTABILIDADE');
    expect(page).toContain('03/2026 - Todas as lojas');
    expect(page).toMatch(/ANA BEATRIZ SOUZA\s+Loja Centro · Operador de caixa\s+OCORRÊNCIA\s+DATA\s+PERÍODO\s+DESCONTAR VALE\s+20\/03\/2026\s+R\$ 1.234,50 do dia 20\/03\/2026/);
    expect(page).toMatch(/BRUNO LIMA[\s\S]*DESCONTAR PASSAGEM/);
    expect(page).not.toContain('CARLA DIAS');
    expect(page).not.toContain('ELISA PRADO');
  });

  it('summary report: one row per employee, zeros included, and the store in the header', async () => {
    const kit = await loadPdfKit();
    const doc = drawSummaryPdf(kit, { month: '2026-03', store: 'Loja Centro', rows: summaryRows(summaries), logo: null });
    const [page] = pdfPages(doc.output('arraybuffer'));
    expect(page).toContain('Relatório mensal de RH');
    expect(page).toContain('03/2026 - Loja Centro');
    expect(page).toMatch(/Funcionário\s+Loja\s+Faltas\s+Atestados\s+Dias atestado\s+Atrasos\s+Avisos\s+Férias\s+Min. atraso/);
    expect(page).toMatch(/Ana Beatriz Souza\s+Loja Centro\s+1\s+1\s+1\s+1\s+0\s+0\s+90/);
    expect(page).toMatch(/Bruno Lima\s+Loja Centro\s+0\s+0\s+0\s+0\s+0\s+0\s+0/);
    expect(page).toMatch(/Elisa Prado\s+Loja Centro\s+0\s+0\s+0\s+1\s+1\s+1\s+45/);
  });
});

describe('the monthly workbook read back', () => {
  it('has the sheet, frozen head, merged title, logo, head row and number cells', async () => {
    const workbook = await createWorkbook();
    fillSummaryWorkbook(workbook, { month: '2026-03', store: 'Todas', rows: summaryRows(summaries), logo: TINY_PNG_DATA_URL });
    const back = new ExcelJS.Workbook();
    await back.xlsx.load(await workbook.xlsx.writeBuffer());

    const sheet = back.getWorksheet('Relatório RH');
    expect(sheet).toBeDefined();
    if (!sheet) return;
    expect(back.worksheets).toHaveLength(1);
    expect(sheet.views[0]).toMatchObject({ state: 'frozen', ySplit: 5, showGridLines: false });
    expect(sheet.model.merges.sort()).toEqual(['C1:G2', 'C3:G3']);
    expect(sheet.getCell('C1').value).toBe('RELATÓRIO MENSAL DE RH');
    expect(sheet.getCell('C1').font).toMatchObject({ size: 18, bold: true, color: { argb: 'FF0E4E3E' } });
    expect(sheet.getCell('C3').value).toBe('Mês: 03/2026 | Loja: Todas');
    expect(sheet.getRow(4).values).toEqual([]);
    expect(sheet.getRow(5).values).toEqual([
      undefined, 'Funcionário', 'Loja', 'Faltas', 'Atestados', 'Dias de atestado', 'Atrasos', 'Avisos', 'Férias', 'Minutos de atraso',
    ]);
    expect(sheet.getCell('I5').font).toMatchObject({ bold: true, color: { argb: 'FFFFFFFF' } });
    expect(sheet.getCell('A5').fill).toMatchObject({ type: 'pattern', pattern: 'solid', fgColor: { argb: 'FF0E4E3E' } });
    expect(sheet.getRow(6).values).toEqual([undefined, 'Ana Beatriz Souza', 'Loja Centro', 1, 1, 1, 1, 0, 0, 90]);
    expect(sheet.getCell('I6').numFmt).toBeUndefined();
    expect(sheet.rowCount).toBe(5 + staff.length);
    expect(sheet.columns.map((c) => c.width)).toEqual([28, 20, 10, 12, 16, 10, 10, 10, 18]);
    const [image] = sheet.getImages();
    expect(image.range.tl.col).toBeCloseTo(0.2, 3);
    expect(image.range.tl.row).toBeCloseTo(0.1, 3);
    expect((image.range as unknown as { ext: object }).ext).toMatchObject({ width: 130, height: 65 });
  });

  it('is built without a logo when none could be loaded', async () => {
    const workbook = await createWorkbook();
    fillSummaryWorkbook(workbook, { month: '2026-03', store: 'Loja Sul', rows: [], logo: null });
    const sheet = workbook.getWorksheet('Relatório RH');
    expect(sheet?.getImages()).toHaveLength(0);
    expect(sheet?.getCell('C3').value).toBe('Mês: 03/2026 | Loja: Loja Sul');
  });
});
