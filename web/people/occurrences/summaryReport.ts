// The monthly HR summary: one row of counts per employee in view, as a PDF
// and as a workbook.
import type { Workbook } from 'exceljs';
import type { IsoMonth } from '../../shared/domain/dates';
import type { PdfDocument, PdfKit } from '../../documents/pdfKit';
import { DARK_SLATE, GREEN, NEW_PAGE_Y, PAGE_MARGIN, WHITE, XLSX_GREEN } from '../../documents/conventions';
import { placeWorkbookLogo } from '../../documents/workbookLogo';
import { drawReportBand, storeLabel } from './accountingReport';
import { monthNumeric, type EmployeeMonthSummary } from './monthView';

export type SummaryRow = [string, string, number, number, number, number, number, number, number];

export function summaryRows(summaries: EmployeeMonthSummary[]): SummaryRow[] {
  return summaries.map((s) => [
    String(s.employee.employee ?? ''), s.employee.store ?? '',
    s.faults, s.certificates, s.certificateDays, s.delays, s.warnings, s.vacations, s.minutes,
  ]);
}

export function drawSummaryPdf(
  kit: PdfKit,
  input: { month: IsoMonth; store: string; rows: SummaryRow[]; logo: string | null },
): PdfDocument {
  const doc = kit.createPdf('landscape');
  drawReportBand(doc, {
    height: 34,
    fill: GREEN,
    title: 'Relatório mensal de RH',
    titleSize: 19,
    subtitle: `${monthNumeric(input.month)} - ${storeLabel(input.store)}`,
    logo: input.logo,
  });
  kit.table(doc, {
    startY: 42,
    theme: 'striped',
    head: [['Funcionário', 'Loja', 'Faltas', 'Atestados', 'Dias atestado', 'Atrasos', 'Avisos', 'Férias', 'Min. atraso']],
    body: input.rows.map((row) => row.map(String)),
    styles: { fontSize: 9, cellPadding: 3, textColor: DARK_SLATE },
    headStyles: { fillColor: GREEN, textColor: WHITE, fontStyle: 'bold' },
    alternateRowStyles: { fillColor: [244, 248, 246] },
    margin: { left: PAGE_MARGIN, right: PAGE_MARGIN, top: NEW_PAGE_Y },
  });
  return doc;
}

export const SUMMARY_SHEET = 'Relatório RH';
const HEAD = ['Funcionário', 'Loja', 'Faltas', 'Atestados', 'Dias de atestado', 'Atrasos', 'Avisos', 'Férias', 'Minutos de atraso'];
const WIDTHS = [28, 20, 10, 12, 16, 10, 10, 10, 18];

export function fillSummaryWorkbook(
  workbook: Workbook,
  input: { month: IsoMonth; store: string; rows: SummaryRow[]; logo: string | null },
): void {
  const sheet = workbook.addWorksheet(SUMMARY_SHEET, { views: [{ state: 'frozen', ySplit: 5, showGridLines: false }] });
  WIDTHS.forEach((width, i) => {
    sheet.getColumn(i + 1).width = width;
  });
  placeWorkbookLogo(workbook, sheet, input.logo, { col: 0.2, row: 0.1 }, { width: 145, height: 65 });
  sheet.mergeCells('C1:G2');
  const title = sheet.getCell('C1');
  title.value = 'RELATÓRIO MENSAL DE RH';
  title.font = { size: 18, bold: true, color: { argb: XLSX_GREEN } };
  title.alignment = { vertical: 'middle' };
  sheet.mergeCells('C3:G3');
  sheet.getCell('C3').value = `Mês: ${monthNumeric(input.month)} | Loja: ${input.store}`;

  const head = sheet.getRow(5);
  HEAD.forEach((text, i) => {
    const cell = head.getCell(i + 1);
    cell.value = text;
    cell.font = { bold: true, color: { argb: 'FFFFFFFF' } };
    cell.fill = { type: 'pattern', pattern: 'solid', fgColor: { argb: XLSX_GREEN } };
  });
  input.rows.forEach((row, i) => {
    sheet.getRow(6 + i).values = row;
  });
}
