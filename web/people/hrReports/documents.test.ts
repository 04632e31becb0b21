import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import ExcelJS from 'exceljs';
import { canReadPdf, pdfPages, TINY_PNG_DATA_URL } from '../../documents/testSupport';
import { createWorkbook } from '../../documents/xlsxKit';
import { employee, occurrence } from '../occurrences/testRecords';
import { buildSections, type HrReportType } from './sections';

const saving = vi.hoisted(() => ({ savePdf: vi.fn(), saveBlob: vi.fn(async () => true) }));
vi.mock('../../documents/save', () => saving);

const { loadPdfKit } = await import('../../documents/pdfKit');
const { drawHrReportsPdf } = await import('./hrReportsPdf');
const { fillHrReportsWorkbook } = await import('./hrReportsWorkbook');
const { generateHrReportsPdf, generateHrReportsXlsx } = await import('./hrReportsDocuments');
// jsPDF looks for a browser window when it loads: load it before the tests stub one.
const kit = await loadPdfKit();

const staff = [
  employee(1, { employee: 'Ana Souza', receivesTransit: true, hiredAt: '2026-01-05' }),
  employee(2, { employee: 'Bruno Lima', receivesTransit: false, store: 'Loja Sul' }),
];
const items = [
  occurrence(2, 'Falta', '2026-03-03'),
  occurrence(1, 'Vale', '2026-03-10', { amount: 25 }),
  occurrence(2, 'Atraso', '2026-03-11', { hours: 0, minutes: 10 }),
];
const sectionsOf = (types: HrReportType[]) => buildSections({
  employees: staff, occurrences: items, range: { start: '2026-03-01', end: '2026-03-31' },
  stores: ['Loja Centro', 'Loja Sul'], types, today: '2026-03-16',
});
const header = { range: '01/03/2026 a 31/03/2026', storeLabel: 'Todas as lojas', logo: TINY_PNG_DATA_URL };

describe.skipIf(!canReadPdf)('the HR reports PDF read back', () => {
  it('has the header line, the sections in the chosen order and one table per accounting group', () => {
    const sections = sectionsOf(['Vales', 'Faltas', 'Contabilidade', 'Período de experiência']);
    const doc = drawHrReportsPdf(kit, sections, { ...header, recordCount: 6 });
    expect(doc.internal.pageSize.getWidth()).toBeCloseTo(297, 0);
    const text = pdfPages(doc.output('arraybuffer')).join('\n');
    expect(text).toContain('Relatórios de Recursos Humanos');
    expect(text).toContain('01/03/2026 a 31/03/2026 | Todas as lojas | 6 registro(s)');
    expect(text).toMatch(/Vales\s+Data\s+Funcionário\s+Loja\s+Tipo\s+Detalhe\s+10\/03\/2026\s+Ana Souza\s+Loja Centro\s+Vale\s+Descontar vale R\$ 25,00/);
    expect(text.indexOf('Vales')).toBeLessThan(text.indexOf('Faltas'));
    expect(text).toMatch(/Contabilidade\s+FALTAS\s+FUNCIONÁRIO\s+DATA\s+DETALHE\s+Bruno Lima\s+03\/03\/2026\s+Falta registrada/);
    expect(text).toMatch(/PASSAGENS\s+FUNCIONÁRIO\s+DATA\s+DETALHE\s+Ana Souza\s+Descontar passagem/);
    expect(text).not.toContain('ATESTADOS'); // groups without rows are left out
    expect(text).toMatch(/Ana Souza\s+-\s+Operador de caixa\s+Loja Centro\s+05\/01\/2026\s+04\/04\/2026\s+19/);
  });

  it('prints the head row of an empty section and breaks pages between many sections', () => {
    const sections = buildSections({
      employees: staff, occurrences: [], range: { start: '2020-01-01', end: '2020-01-31' },
      stores: [], types: ['Completo', 'Contabilidade', 'Faltas'], today: '2026-03-16',
    });
    const empty = pdfPages(drawHrReportsPdf(kit, sections, { ...header, recordCount: 0 }).output('arraybuffer')).join('\n');
    expect(empty).toMatch(/Completo\s+Data\s+Funcionário\s+Loja\s+Tipo\s+Detalhe\s+Contabilidade\s+Faltas\s+Data/);

    const many = Array.from({ length: 60 }, (_, i) => employee(100 + i, { employee: `Pessoa ${i}` }));
    const big = buildSections({
      employees: many, occurrences: [], range: { start: '2026-03-01', end: '2026-03-31' },
      stores: ['Loja Centro'], types: ['Dados dos funcionários', 'Contabilidade', 'Dados dos funcionários'], today: '2026-03-16',
    });
    const pages = pdfPages(drawHrReportsPdf(kit, big, { ...header, recordCount: 180 }).output('arraybuffer'));
    expect(pages.length).toBeGreaterThan(3);
    expect(pages.join('\n').match(/Pessoa 59\b/g)).toHaveLength(3);
  });
});

describe('the HR reports workbook read back', () => {
  it('has the title block, one titled block per section and the accounting groups', async () => {
    const workbook = await createWorkbook();
    fillHrReportsWorkbook(workbook, sectionsOf(['Faltas', 'Contabilidade', 'Período de experiência']), header);
    const back = new ExcelJS.Workbook();
    await back.xlsx.load(await workbook.xlsx.writeBuffer());
    const sheet = back.getWorksheet('Relatórios RH');
    if (!sheet) throw new Error('sheet missing');
    expect(sheet.views[0]).toMatchObject({ showGridLines: false });
    expect(sheet.views[0].state).not.toBe('frozen');
    expect(sheet.getImages()).toHaveLength(1);
    expect(sheet.getCell('C1').value).toBe('RELATÓRIOS DE RECURSOS HUMANOS');
    expect(sheet.getCell('C1').font).toMatchObject({ size: 16, bold: true, color: { argb: 'FF262626' } });
    expect(sheet.getCell('C3').value).toBe('01/03/2026 a 31/03/2026 | Todas as lojas');

    const values = (n: number) => (sheet.getRow(n).values as unknown[]).slice(1);
    expect(values(5)).toEqual(['FALTAS', 'FALTAS', 'FALTAS', 'FALTAS', 'FALTAS']); // merged across the five columns
    expect(sheet.getCell('A5').fill).toMatchObject({ fgColor: { argb: 'FF262626' } });
    expect(sheet.getCell('A5').alignment).toMatchObject({ horizontal: 'center' });
    expect(values(6)).toEqual(['Data', 'Funcionário', 'Loja', 'Tipo', 'Detalhe']);
    expect(sheet.getCell('B6').font).toMatchObject({ bold: true, color: { argb: 'FF111827' } });
    expect(sheet.getCell('B6').fill).toMatchObject({ fgColor: { argb: 'FFE5E7EB' } });
    expect(values(7)).toEqual(['03/03/2026', 'Bruno Lima', 'Loja Sul', 'Falta', 'Falta registrada nesta data']);
    expect(values(8)).toEqual([]);
    expect(values(9)[0]).toBe('CONTABILIDADE');
    expect(values(10)).toEqual(['FALTAS', 'FALTAS', 'FALTAS']);
    expect(sheet.getCell('A10').fill).toMatchObject({ fgColor: { argb: 'FF475569' } });
    expect(values(11)).toEqual(['FUNCIONÁRIO', 'DATA', 'DETALHE']);
    expect(values(12)).toEqual(['Bruno Lima', '03/03/2026', 'Falta registrada']);
    expect(values(14)[0]).toBe('PASSAGENS');
    expect(values(16)).toEqual(['Ana Souza', '', 'Descontar passagem']);
    expect(values(18)[0]).toBe('VALES');
    expect(values(22)[0]).toBe('PERÍODO DE EXPERIÊNCIA');
    // The remaining days stay a number, without a number format.
    expect(values(24)[6]).toBe(19);
    expect(sheet.getCell('G24').numFmt).toBeUndefined();
    // As many columns as the widest section (seven); H belongs to the merged title only.
    expect(sheet.columns.map((c) => c.width)).toEqual([28, 20, 20, 20, 20, 20, 20, undefined]);
  });

  it('writes only the title row of an accounting section without rows', async () => {
    const workbook = await createWorkbook();
    const none = buildSections({ employees: [], occurrences: [], range: { start: '2026-03-01', end: '2026-03-31' }, stores: [], types: ['Contabilidade', 'Faltas'], today: '2026-03-16' });
    fillHrReportsWorkbook(workbook, none, { ...header, logo: null });
    const sheet = workbook.getWorksheet('Relatórios RH');
    expect(sheet?.getImages()).toHaveLength(0);
    expect(sheet?.getCell('A5').value).toBe('CONTABILIDADE');
    expect(sheet?.getCell('A6').value).toBe('FALTAS');
    expect(sheet?.getCell('A7').value).toBe('Data');
  });
});

describe('saving the HR reports', () => {
  let alertSpy: ReturnType<typeof vi.fn>;
  beforeEach(() => {
    alertSpy = vi.fn();
    vi.stubGlobal('window', { alert: alertSpy });
    vi.stubGlobal('fetch', vi.fn(async () => new Response(Buffer.from(TINY_PNG_DATA_URL.split(',')[1], 'base64'), { headers: { 'content-type': 'image/png' } })));
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    saving.savePdf.mockReset();
    saving.saveBlob.mockClear();
  });
  const input = { start: '2026-03-01', end: '2026-03-31', storeLabel: 'Todas as lojas', sections: sectionsOf(['Completo']) };

  it('saves both documents under the names of the range', async () => {
    await generateHrReportsPdf(input);
    await expect(generateHrReportsXlsx(input)).resolves.toBe(true);
    expect(saving.savePdf.mock.calls[0][1]).toBe('rh-relatorios-2026-03-01-a-2026-03-31.pdf');
    const [blob, name] = saving.saveBlob.mock.calls[0] as unknown as [Blob, string];
    expect(name).toBe('rh-relatorios-2026-03-01-a-2026-03-31.xlsx');
    expect(blob.type).toBe('application/vnd.openxmlformats-officedocument.spreadsheetml.sheet');
    expect(alertSpy).not.toHaveBeenCalled();
  });

  it('tells the user when a document cannot be built and saves nothing', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const broken = { ...input, sections: [{ type: 'Completo' as const, headers: ['Data'], rows: [null as never] }] };
    await generateHrReportsPdf(broken);
    await expect(generateHrReportsXlsx(broken)).resolves.toBe(false);
    expect(saving.savePdf).not.toHaveBeenCalled();
    expect(saving.saveBlob).not.toHaveBeenCalled();
    expect(alertSpy.mock.calls).toEqual([['Não foi possível gerar o documento.'], ['Não foi possível gerar o documento.']]);
  });
});
