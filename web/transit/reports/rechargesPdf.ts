// The filtered recharges as a landscape PDF: header band, filter line, four
// summary boxes, the table, and a footer with "Página X de Y" on every page.
import type { Rgb } from '../../documents/conventions';
import { GREEN, LANDSCAPE_WIDTH, PAGE_MARGIN, WHITE } from '../../documents/conventions';
import type { PdfDocument, PdfKit } from '../../documents/pdfKit';
import { drawLogoInBox } from '../../documents/reportLogo';
import { type PlannedRecharge } from '../../shared/domain/records';
import { formatCurrency, formatShortDate } from '../../shared/domain/format';
import { cardTypesText } from '../pageRows';
import { amountOf, filterLine, generatedAt, reportCounts, type TransitReportFilters } from './filters';

const W = LANDSCAPE_WIDTH;
const BOX_BORDER: Rgb = [220, 229, 225];
const FOOTER_LINE_Y = 194;
const FOOTER_TEXT_Y = 200;
const COLUMN_WIDTHS = [48, 34, 38, 27, 27, 15, 34, 29];

export interface RechargesPdfInput {
  rows: PlannedRecharge[];
  filters: TransitReportFilters;
  logo: string | null;
  now: Date;
}

function summaryBox(doc: PdfDocument, x: number, label: string, value: string, alert: boolean): void {
  doc.setFillColor(...((alert ? [255, 244, 244] : [242, 248, 246]) as Rgb));
  doc.setDrawColor(...((alert ? [244, 190, 190] : BOX_BORDER) as Rgb));
  doc.roundedRect(x, 54, 61, 24, 3, 3, 'FD');
  doc.setFont('helvetica', 'bold');
  doc.setFontSize(7);
  doc.setTextColor(120, 139, 150);
  doc.text(label, x + 5, 62);
  doc.setFontSize(13);
  doc.setTextColor(...((alert ? [190, 45, 45] : GREEN) as Rgb));
  doc.text(value, x + 5, 72);
}

/** The footer of every page, drawn once the number of pages is known. */
function footers(doc: PdfDocument, stamp: string): void {
  const pages = doc.getNumberOfPages();
  for (let page = 1; page <= pages; page++) {
    doc.setPage(page);
    doc.setDrawColor(...BOX_BORDER);
    doc.setLineWidth(0.2);
    doc.line(PAGE_MARGIN, FOOTER_LINE_Y, W - PAGE_MARGIN, FOOTER_LINE_Y);
    doc.setFont('helvetica', 'normal');
    doc.setFontSize(7.5);
    doc.setTextColor(130, 145, 152);
    doc.text(`Gerado em ${stamp}`, PAGE_MARGIN, FOOTER_TEXT_Y);
    doc.text(`Página ${page} de ${pages}`, W - PAGE_MARGIN, FOOTER_TEXT_Y, { align: 'right' });
  }
}

export function drawRechargesPdf(kit: PdfKit, { rows, filters, logo, now }: RechargesPdfInput): PdfDocument {
  const doc = kit.createPdf('landscape');
  doc.setFillColor(...GREEN);
  doc.rect(0, 0, W, 39, 'F');
  const x = drawLogoInBox(doc, logo, 14, 7, 27, 25) ? 43 : PAGE_MARGIN;
  doc.setTextColor(...WHITE);
  doc.setFont('helvetica', 'bold');
  doc.setFontSize(22);
  doc.text('Relatório de recargas', x, 18);
  doc.setFont('helvetica', 'normal');
  doc.setFontSize(9);
  doc.text('Brunela Tarvo - Gestão de benefícios de transporte', x, 25);

  doc.setFontSize(8.5);
  doc.setTextColor(83, 102, 113);
  doc.text(filterLine(filters), PAGE_MARGIN, 48);

  const counts = reportCounts(rows);
  summaryBox(doc, 14, 'REGISTROS', String(counts.records), false);
  summaryBox(doc, 82, 'VALOR TOTAL', formatCurrency(counts.total), false);
  summaryBox(doc, 150, 'RECARREGADAS', String(counts.recharged), false);
  summaryBox(doc, 218, 'COM ATRASO', String(counts.late), counts.late > 0);

  kit.table(doc, {
    startY: 85,
    theme: 'grid',
    margin: { left: PAGE_MARGIN, right: PAGE_MARGIN, bottom: 18, top: PAGE_MARGIN },
    head: [['Funcionário', 'Loja', 'Cartão', 'Crédito', 'Recarga', 'Dias', 'Status', 'Valor']],
    body: rows.map((r) => [
      r.employee ?? '', r.store ?? '', cardTypesText(r), formatShortDate(r.creditDate), formatShortDate(r.rechargeDate),
      typeof r.chargedDays === 'number' ? String(r.chargedDays) : '-', r.status, formatCurrency(amountOf(r)),
    ]),
    styles: { fontSize: 8, cellPadding: 3.2, textColor: [45, 58, 64], lineColor: [226, 232, 229], lineWidth: 0.2, valign: 'middle' },
    headStyles: { fillColor: GREEN, textColor: WHITE, fontStyle: 'bold', lineColor: GREEN },
    alternateRowStyles: { fillColor: [246, 249, 248] },
    // The fixed columns are narrower than the page: without the table's own
    // width the library tries to stretch them and complains on the console.
    tableWidth: COLUMN_WIDTHS.reduce((sum, w) => sum + w, 0),
    columnStyles: {
      ...Object.fromEntries(COLUMN_WIDTHS.map((cellWidth, i) => [i, { cellWidth }])),
      0: { cellWidth: COLUMN_WIDTHS[0], fontStyle: 'bold' },
      5: { cellWidth: COLUMN_WIDTHS[5], halign: 'center' },
      7: { cellWidth: COLUMN_WIDTHS[7], halign: 'right', fontStyle: 'bold' },
    },
  });
  footers(doc, generatedAt(now));
  return doc;
}
