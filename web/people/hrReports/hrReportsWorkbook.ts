// The HR reports as one worksheet: the title block, then per section a title
// row, its head and rows (the accounting section one block per group).
import type { Row, Workbook, Worksheet } from 'exceljs';
import { placeWorkbookLogo } from '../../documents/workbookLogo';
import { XLSX_LIGHT_GREY } from '../../documents/conventions';
import { ACCOUNTING, ACCOUNTING_GROUPS, groupRows, type CellValue, type ReportSection } from './sections';

export const HR_REPORTS_SHEET = 'Relatórios RH';
const GRAPHITE = 'FF262626';
const GROUP_FILL = 'FF475569';
const HEAD_TEXT = 'FF111827';
const WHITE = 'FFFFFFFF';
const FIRST_SECTION_ROW = 5;

export interface HrReportsWorkbookHeader {
  range: string;
  storeLabel: string;
  logo: string | null;
}

const solid = (argb: string) => ({ type: 'pattern' as const, pattern: 'solid' as const, fgColor: { argb } });

function bandRow(sheet: Worksheet, rowNumber: number, text: string, span: number, fill: string): void {
  sheet.mergeCells(rowNumber, 1, rowNumber, span);
  const cell = sheet.getCell(rowNumber, 1);
  cell.value = text;
  cell.font = { bold: true, color: { argb: WHITE } };
  cell.fill = solid(fill);
  cell.alignment = { horizontal: 'center', vertical: 'middle' };
}

function headRow(row: Row, headers: string[]): void {
  headers.forEach((text, i) => {
    const cell = row.getCell(i + 1);
    cell.value = text;
    cell.font = { bold: true, color: { argb: HEAD_TEXT } };
    cell.fill = solid(XLSX_LIGHT_GREY);
  });
}

/** Writes the rows from `start`; answers the next free row after one empty row. */
function block(sheet: Worksheet, start: number, headers: string[], rows: CellValue[][]): number {
  headRow(sheet.getRow(start), headers);
  rows.forEach((values, i) => {
    sheet.getRow(start + 1 + i).values = values;
  });
  return start + 1 + rows.length + 1;
}

export function fillHrReportsWorkbook(workbook: Workbook, sections: ReportSection[], header: HrReportsWorkbookHeader): void {
  const sheet = workbook.addWorksheet(HR_REPORTS_SHEET, { views: [{ showGridLines: false }] });
  const columns = Math.max(3, ...sections.map((s) => s.headers.length));
  sheet.getColumn(1).width = 28;
  for (let c = 2; c <= columns; c++) sheet.getColumn(c).width = 20;
  placeWorkbookLogo(workbook, sheet, header.logo, { col: 0.2, row: 0.1 }, { width: 145, height: 65 });
  sheet.mergeCells('C1:H2');
  const title = sheet.getCell('C1');
  title.value = 'RELATÓRIOS DE RECURSOS HUMANOS';
  title.font = { size: 16, bold: true, color: { argb: GRAPHITE } };
  title.alignment = { vertical: 'middle' };
  sheet.mergeCells('C3:H3');
  sheet.getCell('C3').value = `${header.range} | ${header.storeLabel}`;

  let next = FIRST_SECTION_ROW;
  for (const section of sections) {
    bandRow(sheet, next, section.type.toLocaleUpperCase('pt-BR'), Math.max(3, section.headers.length), GRAPHITE);
    next += 1;
    if (section.type !== ACCOUNTING) {
      next = block(sheet, next, section.headers, section.rows.map((r) => r.values));
      continue;
    }
    for (const group of ACCOUNTING_GROUPS) {
      const rows = groupRows(section, group);
      if (rows.length === 0) continue;
      bandRow(sheet, next, group, 3, GROUP_FILL);
      next = block(sheet, next + 1, ['FUNCIONÁRIO', 'DATA', 'DETALHE'], rows);
    }
  }
}
