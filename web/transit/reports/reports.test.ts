import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import ExcelJS from 'exceljs';
import type { PlannedRecharge } from '../../shared/domain/records';
import { canReadPdf, pdfPages, TINY_PNG_DATA_URL } from '../../documents/testSupport';
import { createWorkbook } from '../../documents/xlsxKit';
import { employee } from '../testRecords';
import {
  effectiveFilters, employeeOptions, filterLine, filterRows, NO_FILTERS, reportCounts, storeOptions, type TransitReportFilters,
} from './filters';

const saving = vi.hoisted(() => ({ savePdf: vi.fn(), saveBlob: vi.fn(async () => true) }));
vi.mock('../../documents/save', () => saving);

const { loadPdfKit } = await import('../../documents/pdfKit');
const { drawRechargesPdf } = await import('./rechargesPdf');
const { fillRechargesWorkbook, dateCell } = await import('./rechargesWorkbook');
const { generateRechargesPdf, generateRechargesXlsx } = await import('./rechargesDocuments');
// jsPDF looks for a browser window when it loads: load it before the tests stub one.
const kit = await loadPdfKit();

function row(id: number, fields: Partial<PlannedRecharge>): PlannedRecharge {
  return {
    ...employee({ id, employee: `Pessoa ${id}` }),
    rechargeDate: '2026-03-05', creditDate: '2026-03-08', status: 'Próximo', cardAmount: 99, amount: 99, ...fields,
  } as PlannedRecharge;
}

const rows = [
  row(1, { employee: 'Bruno', store: 'Sul', rechargeDate: '2026-03-02', status: 'Atrasado', amount: 50.5 }),
  row(2, { employee: 'Ana', store: 'Centro', rechargeDate: '2026-03-10', status: 'Recarregado atrasado', completedDate: '2026-03-12', chargedDays: 21, amount: 94.5 }),
  row(3, { employee: 'ana', store: 'Centro', rechargeDate: '2026-03-20', status: 'Recarregado', chargedDays: 22 }),
  row(4, { employee: 'Ana', store: 'Centro', rechargeDate: '2026-03-31', status: 'Próximo', amount: undefined as unknown as number }),
  row(5, { employee: 'Carla', store: 'Norte', rechargeDate: '2026-03-15', status: 'Pendente', secondCardType: 'Ótimo' }),
];
const filters = (fields: Partial<TransitReportFilters>) => ({ ...NO_FILTERS, ...fields });
const ids = (list: PlannedRecharge[]) => list.map((r) => r.id);

describe('transit report filters', () => {
  it('offers stores and the names of the chosen store by character code', () => {
    expect(storeOptions(rows)).toEqual(['Centro', 'Norte', 'Sul']);
    expect(employeeOptions(rows, 'Todas')).toEqual(['Ana', 'Bruno', 'Carla', 'ana']);
    expect(employeeOptions(rows, 'Centro')).toEqual(['Ana', 'ana']);
  });

  it.each([
    ['no filter', {}, [1, 2, 3, 4, 5]],
    ['a store', { store: 'Centro' }, [2, 3, 4]],
    ['a name shared by two employees', { store: 'Centro', employee: 'Ana' }, [2, 4]],
    ['from a day on', { start: '2026-03-10' }, [2, 3, 4, 5]],
    ['up to a day', { end: '2026-03-10' }, [1, 2]],
    ['a start after the end', { start: '2026-03-20', end: '2026-03-10' }, []],
  ])('%s', (_, fields, expected) => {
    expect(ids(filterRows(rows, filters(fields)))).toEqual(expected);
  });

  it('treats a store or name no longer offered as "all"', () => {
    expect(effectiveFilters(rows, filters({ store: 'Leste', employee: 'Ana' }))).toMatchObject({ store: 'Todas', employee: 'Ana' });
    expect(effectiveFilters(rows, filters({ store: 'Sul', employee: 'Ana' }))).toMatchObject({ store: 'Sul', employee: 'Todos' });
  });

  it('counts records, total, late and recharged rows (a late recharge in both)', () => {
    expect(reportCounts(rows)).toEqual({ records: 5, total: 50.5 + 94.5 + 99 + 99, late: 2, recharged: 2 });
  });

  it.each([
    [{}, /^Loja: Todas as lojas {3}\| {3}Funcionário: Todos os funcionários {3}\| {3}De: Sem data inicial {3}\| {3}Até: Sem data final$/],
    [{ store: 'Centro', employee: 'Ana', start: '2026-03-05', end: '2026-03-20' }, /^Loja: Centro {3}\| {3}Funcionário: Ana {3}\| {3}De: 05 (de )?mar {3}\| {3}Até: 20 (de )?mar$/],
  ])('filter line %#', (fields, expected) => {
    expect(filterLine(filters(fields))).toMatch(expected);
  });
});

const NOW = new Date(2026, 2, 16, 14, 5, 9);

describe('the recharges workbook read back', () => {
  async function readBack(list: PlannedRecharge[], logo: string | null = TINY_PNG_DATA_URL) {
    const workbook = await createWorkbook();
    fillRechargesWorkbook(workbook, { rows: list, logo, now: NOW });
    const back = new ExcelJS.Workbook();
    await back.xlsx.load(await workbook.xlsx.writeBuffer());
    const sheet = back.getWorksheet('Recargas');
    if (!sheet) throw new Error('sheet missing');
    return { back, sheet };
  }

  it('has the title block, the summary with its own formats, and typed, striped data rows', async () => {
    const { back, sheet } = await readBack(rows);
    expect(back.creator).toBe('Brunela Tarvo');
    expect(sheet.views[0]).toMatchObject({ state: 'frozen', ySplit: 7, showGridLines: false });
    const [image] = sheet.getImages();
    expect(image.range.tl.col).toBeCloseTo(0.2, 3);
    expect(image.range.tl.row).toBeCloseTo(0.15, 3);
    expect(sheet.model.merges.sort()).toEqual(['C1:H2', 'C3:H3']);
    expect(sheet.getCell('C1').value).toBe('RELATÓRIO DE RECARGAS');
    expect(sheet.getCell('C1').font).toMatchObject({ name: 'Arial', size: 20, bold: true, color: { argb: 'FF0E4E3E' } });
    expect(sheet.getCell('C3').value).toBe('Brunela Tarvo - Gerado em 16/03/2026 14:05:09');

    expect([sheet.getCell('A5').value, sheet.getCell('B5').value, sheet.getCell('D5').value, sheet.getCell('E5').value, sheet.getCell('G5').value, sheet.getCell('H5').value])
      .toEqual(['Registros', 5, 'Valor total', 343, 'Atrasadas', 2]);
    expect(sheet.getCell('E5').numFmt).toBe('R$ #,##0.00');
    // The counts stay plain numbers although column H holds money below.
    expect(sheet.getCell('B5').numFmt).toBeUndefined();
    expect(sheet.getCell('H5').numFmt).toBeUndefined();
    expect(sheet.getCell('A5').fill).toMatchObject({ fgColor: { argb: 'FF0E4E3E' } });
    expect(sheet.getCell('E5').fill).toMatchObject({ fgColor: { argb: 'FFEAF4F0' } });

    expect((sheet.getRow(7).values as unknown[]).slice(1)).toEqual(['Funcionário', 'Loja', 'Cartão', 'Data do crédito', 'Data da recarga', 'Antecedência', 'Status', 'Valor']);
    expect(sheet.getRow(7).height).toBe(24);
    const first = (sheet.getRow(8).values as unknown[]).slice(1);
    expect(first).toEqual(['Bruno', 'Sul', 'Rodalto', new Date(Date.UTC(2026, 2, 8)), new Date(Date.UTC(2026, 2, 2)), 3, 'Atrasado', 50.5]);
    expect(sheet.getCell('D8').numFmt).toBe('dd/mm/yyyy');
    expect(sheet.getCell('E8').numFmt).toBe('dd/mm/yyyy');
    expect(sheet.getCell('H8').numFmt).toBe('R$ #,##0.00');
    expect(sheet.getCell('C12').value).toBe('Rodalto + Ótimo');
    expect(sheet.getCell('H11').value).toBe(0); // no amount
    expect(sheet.getRow(9).height).toBe(21);
    expect(sheet.getCell('A8').fill).toMatchObject({ fgColor: { argb: 'FFF4F8F6' } });
    expect(sheet.getCell('H10').fill).toMatchObject({ fgColor: { argb: 'FFF4F8F6' } });
    expect(sheet.getCell('A9').fill).toBeUndefined();
    expect(sheet.autoFilter).toBe('A7:H12');
    expect(sheet.columns.map((c) => c.width)).toEqual([28, 20, 22, 18, 18, 15, 23, 16]);
  });

  it('filters the header alone when there is no row, and writes no logo when none loaded', async () => {
    const { sheet } = await readBack([], null);
    expect(sheet.autoFilter).toBe('A7:H7');
    expect(sheet.getImages()).toHaveLength(0);
    expect(sheet.getCell('E5').value).toBe(0);
  });

  it('writes money cells rounded to cents, not the sums\' floating-point residue', async () => {
    // 3 × 3,30 is 9.899999999999999 in binary; the three rows add up to 712.9000000000001.
    const residue = [row(1, { amount: 3.3 * 3 }), row(2, { amount: 0.1 + 0.2 }), row(3, { amount: 702.7 })];
    const { sheet } = await readBack(residue);
    expect([sheet.getCell('H8').value, sheet.getCell('H9').value, sheet.getCell('H10').value, sheet.getCell('E5').value])
      .toEqual([9.9, 0.3, 702.7, 712.9]);
  });

  it.each(['2026-01-01', '2026-03-08', '2026-10-25', '2026-12-31'])('the day %s reads back as itself', (day) => {
    expect((dateCell(day) as Date).toISOString().slice(0, 10)).toBe(day);
  });
});

describe.skipIf(!canReadPdf)('the recharges PDF read back', () => {
  it('has the band, the filter line, the four boxes and the table', () => {
    const doc = drawRechargesPdf(kit, { rows, filters: filters({ store: 'Centro' }), logo: TINY_PNG_DATA_URL, now: NOW });
    const [page] = pdfPages(doc.output('arraybuffer'));
    expect(page).toContain('Relatório de recargas');
    expect(page).toContain('Brunela Tarvo - Gestão de benefícios de transporte');
    expect(page).toMatch(/Loja: Centro\s+\|\s+Funcionário: Todos os funcionários\s+\|\s+De: Sem data inicial\s+\|\s+Até: Sem data final/);
    expect(page).toMatch(/REGISTROS\s+VALOR TOTAL\s+RECARREGADAS\s+COM ATRASO/);
    expect(page).toMatch(/5\s+R\$ 343,00\s+2\s+2/);
    expect(page).toMatch(/Funcionário\s+Loja\s+Cartão\s+Crédito\s+Recarga\s+Dias\s+Status\s+Valor/);
    expect(page).toMatch(/Bruno\s+Sul\s+Rodalto\s+08 (de )?mar\s+02 (de )?mar\s+-\s+Atrasado\s+R\$ 50,50/);
    expect(page).toMatch(/Ana\s+Centro\s+Rodalto\s+08 (de )?mar\s+10 (de )?mar\s+21\s+Recarregado atrasado\s+R\$ 94,50/);
    expect(page).toMatch(/Gerado em 16\/03\/2026 14:05:09\s+Página 1 de 1/);
  });

  it('writes "Página X de Y" with the true total on every page', () => {
    const many = Array.from({ length: 70 }, (_, i) => row(i + 1, { employee: `Pessoa ${i + 1}` }));
    const pages = pdfPages(drawRechargesPdf(kit, { rows: many, filters: NO_FILTERS, logo: null, now: NOW }).output('arraybuffer'));
    expect(pages.length).toBeGreaterThan(2);
    pages.forEach((text, i) => expect(text).toContain(`Página ${i + 1} de ${pages.length}`));
    expect(pages.join('\n').match(/Pessoa \d+\b/g)).toHaveLength(70);
  });
});

describe('saving the transit reports', () => {
  let alertSpy: ReturnType<typeof vi.fn>;
  beforeEach(() => {
    alertSpy = vi.fn();
    vi.stubGlobal('window', { alert: alertSpy });
    vi.stubGlobal('fetch', vi.fn(async () => new Response('', { status: 404 })));
    vi.spyOn(console, 'warn').mockImplementation(() => {});
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    saving.savePdf.mockReset();
    saving.saveBlob.mockClear();
  });

  it('saves both documents under their fixed names, without the logo when it is missing', async () => {
    await generateRechargesPdf(rows, NO_FILTERS);
    await expect(generateRechargesXlsx(rows)).resolves.toBe(true);
    expect(saving.savePdf.mock.calls[0][1]).toBe('relatorio-recargas-filtrado.pdf');
    const [blob, name] = saving.saveBlob.mock.calls[0] as unknown as [Blob, string];
    expect(name).toBe('relatorio-recargas-filtrado.xlsx');
    expect(blob.type).toBe('application/vnd.openxmlformats-officedocument.spreadsheetml.sheet');
    expect(alertSpy).not.toHaveBeenCalled();
  });

  it('tells the user when a document cannot be built', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await generateRechargesPdf([null as never], NO_FILTERS);
    await expect(generateRechargesXlsx([null as never])).resolves.toBe(false);
    expect(saving.savePdf).not.toHaveBeenCalled();
    expect(saving.saveBlob).not.toHaveBeenCalled();
    expect(alertSpy).toHaveBeenCalledTimes(2);
    expect(alertSpy).toHaveBeenCalledWith('Não foi possível gerar o documento.');
  });
});
