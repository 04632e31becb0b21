// The filtered recharges as a workbook: a title block with the logo, a
// summary row, a frozen header and one zebra-striped row per plan row, with
// real date and currency cells and an automatic filter.
import type { Workbook } from 'exceljs';
import { parseIsoDate, type IsoDate } from '../../shared/domain/dates';
import type { PlannedRecharge } from '../../shared/domain/records';
import { roundCents } from '../../shared/domain/format';
import { WORKBOOK_AUTHOR, XLSX_DATE_FORMAT, XLSX_GREEN, XLSX_TRANSIT_MONEY_FORMAT } from '../../documents/conventions';
import { placeWorkbookLogo } from '../../documents/workbookLogo';
import { cardTypesText } from '../pageRows';
import { amountOf, generatedAt, reportCounts } from './filters';

export const RECHARGES_SHEET = 'Recargas';
const LIGHT_GREEN = 'FFEAF4F0';
const ZEBRA = 'FFF4F8F6';
const GREY_TEXT = 'FF718096';
const WHITE = 'FFFFFFFF';
const HEAD_ROW = 7;
const COLUMNS = 8;
const HEAD = ['Funcionário', 'Loja', 'Cartão', 'Data do crédito', 'Data da recarga', 'Antecedência', 'Status', 'Valor'];
const WIDTHS = [28, 20, 22, 18, 18, 15, 23, 16];

const solid = (argb: string) => ({ type: 'pattern' as const, pattern: 'solid' as const, fgColor: { argb } });

/**
 * A calendar day as a spreadsheet date. The library writes dates by their UTC
 * time, so the day is taken at UTC midnight: every time zone reads it back as
 * the same day.
 */
export function dateCell(day: IsoDate | undefined): Date | string {
  const p = parseIsoDate(day);
  return p ? new Date(Date.UTC(p.year, p.month - 1, p.day)) : '';
}

export interface RechargesWorkbookInput {
  rows: PlannedRecharge[];
  logo: string | null;
  now: Date;
}

export function fillRechargesWorkbook(workbook: Workbook, { rows, logo, now }: RechargesWorkbookInput): void {
  workbook.creator = WORKBOOK_AUTHOR;
  workbook.created = now;
  const sheet = workbook.addWorksheet(RECHARGES_SHEET, { views: [{ state: 'frozen', ySplit: HEAD_ROW, showGridLines: false }] });
  WIDTHS.forEach((width, i) => {
    sheet.getColumn(i + 1).width = width;
  });
  placeWorkbookLogo(workbook, sheet, logo, { col: 0.2, row: 0.15 }, { width: 170, height: 76 });

  sheet.mergeCells('C1:H2');
  const title = sheet.getCell('C1');
  title.value = 'RELATÓRIO DE RECARGAS';
  title.font = { name: 'Arial', size: 20, bold: true, color: { argb: XLSX_GREEN } };
  title.alignment = { vertical: 'middle' };
  sheet.mergeCells('C3:H3');
  const subtitle = sheet.getCell('C3');
  subtitle.value = `Brunela Tarvo - Gerado em ${generatedAt(now)}`;
  subtitle.font = { name: 'Arial', size: 10, color: { argb: GREY_TEXT } };

  // The summary cells carry their own formats, whatever the data columns below use.
  const counts = reportCounts(rows);
  const summary: [string, string, string, number, string | undefined][] = [
    ['A5', 'Registros', 'B5', counts.records, undefined],
    ['D5', 'Valor total', 'E5', roundCents(counts.total), XLSX_TRANSIT_MONEY_FORMAT],
    ['G5', 'Atrasadas', 'H5', counts.late, undefined],
  ];
  for (const [labelAt, label, valueAt, value, format] of summary) {
    const labelCell = sheet.getCell(labelAt);
    labelCell.value = label;
    labelCell.font = { bold: true, color: { argb: WHITE } };
    labelCell.fill = solid(XLSX_GREEN);
    const valueCell = sheet.getCell(valueAt);
    valueCell.value = value;
    valueCell.font = { bold: true, color: { argb: XLSX_GREEN } };
    valueCell.fill = solid(LIGHT_GREEN);
    if (format) valueCell.numFmt = format;
  }

  const head = sheet.getRow(HEAD_ROW);
  head.height = 24;
  HEAD.forEach((text, i) => {
    const cell = head.getCell(i + 1);
    cell.value = text;
    cell.font = { bold: true, color: { argb: WHITE } };
    cell.fill = solid(XLSX_GREEN);
    cell.alignment = { vertical: 'middle' };
  });

  rows.forEach((r, i) => {
    const row = sheet.getRow(HEAD_ROW + 1 + i);
    row.values = [
      r.employee, r.store, cardTypesText(r), dateCell(r.creditDate), dateCell(r.rechargeDate),
      typeof r.advance === 'number' ? r.advance : Number(r.advance ?? 0) || 0, r.status, roundCents(amountOf(r)),
    ];
    row.height = 21;
    row.getCell(4).numFmt = XLSX_DATE_FORMAT;
    row.getCell(5).numFmt = XLSX_DATE_FORMAT;
    row.getCell(8).numFmt = XLSX_TRANSIT_MONEY_FORMAT;
    if (row.number % 2 === 0) {
      for (let c = 1; c <= COLUMNS; c++) row.getCell(c).fill = solid(ZEBRA);
    }
  });
  sheet.autoFilter = `A${HEAD_ROW}:H${HEAD_ROW + rows.length}`;
}
