// The store-grouped layout shared by the bonus, the financial report and the
// tax export: per group a dark bar (PDF) or a coloured merged row (XLSX) with
// the store in upper case, a table of rows, the group's total row, and a grand
// total at the end. Each document gives its own sizes, texts and colours.
import type { Alignment, Borders, Font, Workbook, Worksheet } from 'exceljs';
import type { CellInput, Styles } from 'jspdf-autotable';
import type { PdfDocument, PdfKit } from '../documents/pdfKit';
import {
  DARK_SLATE, LANDSCAPE_WIDTH, LIGHT_GREY, NEW_PAGE_Y, PAGE_MARGIN, WHITE, XLSX_GROUP_TOTAL, XLSX_MONEY_FORMAT, groupFill, type Rgb,
} from '../documents/conventions';
import { formatCurrency, roundCents } from '../shared/domain/format';

/** One table cell: a text, or an amount (currency text in the PDF, a number in the workbook). */
export type GroupCell = string | { money: number };

export interface GroupRow {
  cells: GroupCell[];
  /** Cell indexes drawn bold in red in the workbook (the bonus's "Não elegível"). */
  alert?: number[];
}

export interface ReportGroupData {
  /** The store or company, shown in upper case. */
  name: string;
  rows: GroupRow[];
  total: number;
}

export interface GroupedLayout {
  head: string[];
  /** The group's total row: its label sits in the column just before the amount. */
  totalLabel: string;
  groups: ReportGroupData[];
  grandTotal: number;
}

const upper = (text: string) => text.toLocaleUpperCase('pt-BR');
const cellText = (cell: GroupCell) => (typeof cell === 'string' ? cell : formatCurrency(cell.money));

function totalCells(columns: number, label: string, total: number): GroupCell[] {
  return [...Array.from({ length: columns - 2 }, () => ''), label, { money: total }];
}

// ---- PDF ------------------------------------------------------------------

export interface GroupedPdfStyle {
  startY: number;
  /** A block starts on a new page when the cursor lies past this. */
  groupBreakY: number;
  band: { height: number; fontSize: number; textDy: number };
  table: { fontSize: number; lineWidth: number; cellPadding?: Styles['cellPadding']; headAlign?: 'left' };
  /** Widths in mm; the bold columns; the last column holds the amount, right-aligned and bold. */
  widths: number[];
  boldColumns: number[];
  grand: { breakY: number; fill: Rgb; x: number; width: number };
}

/** Draws the groups and the grand total from `style.startY` on; the heading is the caller's. */
export function drawStoreGroupedPdf(kit: PdfKit, doc: PdfDocument, layout: GroupedLayout, style: GroupedPdfStyle): void {
  const columns = layout.head.length;
  const columnStyles: Record<number, Partial<Styles>> = {};
  style.widths.forEach((width, i) => {
    columnStyles[i] = { cellWidth: width, ...(style.boldColumns.includes(i) ? { fontStyle: 'bold' } : {}) };
  });
  columnStyles[columns - 1] = { ...columnStyles[columns - 1], halign: 'right', fontStyle: 'bold' };
  let y = style.startY;
  for (const group of layout.groups) {
    if (y > style.groupBreakY) {
      doc.addPage();
      y = NEW_PAGE_Y;
    }
    doc.setFillColor(30, 41, 59);
    doc.roundedRect(PAGE_MARGIN, y, LANDSCAPE_WIDTH - 2 * PAGE_MARGIN, style.band.height, 2, 2, 'F');
    doc.setTextColor(...WHITE);
    doc.setFont('helvetica', 'bold');
    doc.setFontSize(style.band.fontSize);
    doc.text(upper(group.name), LANDSCAPE_WIDTH / 2, y + style.band.textDy, { align: 'center' });
    const total: CellInput[] = totalCells(columns, layout.totalLabel, group.total).map((cell) => ({
      content: cellText(cell),
      styles: { fillColor: LIGHT_GREY, fontStyle: 'bold' },
    }));
    y = kit.table(doc, {
      startY: y + style.band.height,
      theme: 'grid',
      head: [layout.head],
      body: [...group.rows.map((row) => row.cells.map(cellText)), total],
      styles: {
        font: 'helvetica',
        fontSize: style.table.fontSize,
        textColor: DARK_SLATE,
        fillColor: WHITE,
        lineColor: [218, 223, 230],
        lineWidth: style.table.lineWidth,
        ...(style.table.cellPadding !== undefined ? { cellPadding: style.table.cellPadding } : {}),
      },
      headStyles: { fillColor: LIGHT_GREY, textColor: DARK_SLATE, fontStyle: 'bold', ...(style.table.headAlign ? { halign: style.table.headAlign } : {}) },
      columnStyles,
      margin: { left: PAGE_MARGIN, right: PAGE_MARGIN, top: NEW_PAGE_Y },
    }) + 6;
  }
  if (y > style.grand.breakY) {
    doc.addPage();
    y = NEW_PAGE_Y;
  }
  doc.setFillColor(...style.grand.fill);
  doc.roundedRect(style.grand.x, y, style.grand.width, 12, 2, 2, 'F');
  doc.setTextColor(...WHITE);
  doc.setFont('helvetica', 'bold');
  doc.setFontSize(11);
  doc.text(`TOTAL GERAL: ${formatCurrency(layout.grandTotal)}`, LANDSCAPE_WIDTH - PAGE_MARGIN - 4, y + 7.7, { align: 'right' });
}

// ---- XLSX -----------------------------------------------------------------

export interface HeadingRow {
  text: string;
  font: Partial<Font>;
  fill?: string;
  height?: number;
}

export interface GroupedSheetStyle {
  sheetName: string;
  widths: number[];
  /** Rows above the first group, each merged over all columns and centred; an empty text leaves the row blank. */
  headings: HeadingRow[];
  frozenRows?: number;
  /** Landscape, one page wide, the given margins and a print area over the table. */
  print?: { margins?: { left: number; right: number; top: number; bottom: number; header: number; footer: number }; printArea?: boolean };
  border?: string;
  headFill: string;
  /** Head alignment: all centred, or the amount right-aligned and the rest centred. */
  headAmountRight?: boolean;
  grandFill: string;
  /** Font sizes of the parts that have one. */
  sizes?: { group?: number; row?: number; grand?: number };
  heights?: { group?: number; head?: number; row?: number; total?: number; grand?: number };
  /** Darker text of the head and total rows. */
  darkText?: string;
  /** Bold data columns besides the amount (the amount is bold when `boldAmount`). */
  boldColumns: number[];
  boldAmount: boolean;
}

const WHITE_ARGB = 'FFFFFFFF';
const ALERT_ARGB = 'FFDC2626';

function solid(argb: string) {
  return { type: 'pattern' as const, pattern: 'solid' as const, fgColor: { argb } };
}

function thinBorder(argb: string): Partial<Borders> {
  const side = { style: 'thin' as const, color: { argb } };
  return { top: side, left: side, bottom: side, right: side };
}

/** Adds the worksheet with its headings, groups and grand total. */
export function fillStoreGroupedSheet(workbook: Workbook, layout: GroupedLayout, style: GroupedSheetStyle): Worksheet {
  const columns = layout.head.length;
  const sheet = workbook.addWorksheet(style.sheetName, {
    views: [style.frozenRows ? { state: 'frozen', ySplit: style.frozenRows, showGridLines: false } : { showGridLines: false }],
    ...(style.print
      ? { pageSetup: { orientation: 'landscape', fitToPage: true, fitToWidth: 1, fitToHeight: 0, ...(style.print.margins ? { margins: style.print.margins } : {}) } }
      : {}),
  });
  style.widths.forEach((width, i) => {
    sheet.getColumn(i + 1).width = width;
  });
  const lastColumn = String.fromCharCode(64 + columns);
  const font = (extra: Partial<Font>): Partial<Font> => ({ name: 'Arial', ...extra });
  const middle = (horizontal: Alignment['horizontal']): Partial<Alignment> => ({ horizontal, vertical: 'middle' });
  let rowNumber = 0;

  const merged = (text: string, fontStyle: Partial<Font>, fill?: string, height?: number, bordered = false) => {
    rowNumber += 1;
    if (!text) return;
    sheet.mergeCells(`A${rowNumber}:${lastColumn}${rowNumber}`);
    const cell = sheet.getCell(`A${rowNumber}`);
    cell.value = text;
    cell.font = font(fontStyle);
    cell.alignment = middle('center');
    if (fill) cell.fill = solid(fill);
    // A merged range shows the borders of each of its cells: every one gets them.
    if (bordered && style.border) {
      for (let column = 1; column <= columns; column += 1) sheet.getRow(rowNumber).getCell(column).border = thinBorder(style.border);
    }
    if (height) sheet.getRow(rowNumber).height = height;
  };

  const tableRow = (
    cells: GroupCell[],
    opts: { bold: (i: number) => boolean; fill?: string; color?: string; size?: number; align: (i: number) => Alignment['horizontal']; height?: number; alert?: number[] },
  ) => {
    rowNumber += 1;
    const row = sheet.getRow(rowNumber);
    cells.forEach((value, i) => {
      const cell = row.getCell(i + 1);
      // Sums of amounts carry binary residue (0.30000000000000004): cells hold cents.
      cell.value = typeof value === 'string' ? value : roundCents(value.money);
      if (typeof value !== 'string') cell.numFmt = XLSX_MONEY_FORMAT;
      const alert = opts.alert?.includes(i);
      cell.font = font({
        bold: opts.bold(i) || alert,
        ...(opts.size ? { size: opts.size } : {}),
        ...(alert ? { color: { argb: ALERT_ARGB } } : opts.color ? { color: { argb: opts.color } } : {}),
      });
      cell.alignment = middle(opts.align(i));
      if (opts.fill) cell.fill = solid(opts.fill);
      if (style.border) cell.border = thinBorder(style.border);
    });
    if (opts.height) row.height = opts.height;
  };

  for (const heading of style.headings) merged(heading.text, heading.font, heading.fill, heading.height);
  const amountAt = columns - 1;
  const centredExceptAmount = (i: number) => (i === amountAt ? 'right' : 'center');
  layout.groups.forEach((group, index) => {
    merged(upper(group.name), { bold: true, color: { argb: WHITE_ARGB }, ...(style.sizes?.group ? { size: style.sizes.group } : {}) }, groupFill(index), style.heights?.group, true);
    tableRow(layout.head, {
      bold: () => true,
      fill: style.headFill,
      color: style.darkText,
      align: style.headAmountRight ? centredExceptAmount : () => 'center',
      height: style.heights?.head,
    });
    for (const row of group.rows) {
      tableRow(row.cells, {
        bold: (i) => style.boldColumns.includes(i) || (i === amountAt && style.boldAmount),
        size: style.sizes?.row,
        align: (i) => (i === amountAt ? 'right' : 'left'),
        height: style.heights?.row,
        alert: row.alert,
      });
    }
    tableRow(totalCells(columns, layout.totalLabel, group.total), {
      bold: () => true,
      fill: XLSX_GROUP_TOTAL,
      color: style.darkText,
      align: centredExceptAmount,
      height: style.heights?.total,
    });
    rowNumber += 1;
  });
  tableRow(totalCells(columns, 'TOTAL GERAL', layout.grandTotal), {
    bold: () => true,
    fill: style.grandFill,
    color: WHITE_ARGB,
    size: style.sizes?.grand,
    align: centredExceptAmount,
    height: style.heights?.grand,
  });
  if (style.print?.printArea) sheet.pageSetup.printArea = `A1:${lastColumn}${rowNumber}`;
  return sheet;
}
