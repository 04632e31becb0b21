// The finance module's documents: the bonus (PDF, XLSX), the financial report
// (PDF, XLSX) and the tax export (XLSX), all on the store-grouped layout.
import type { Workbook } from 'exceljs';
import { formatDateBR, monthLabel, type IsoMonth } from '../shared/domain/dates';
import { formatCurrency } from '../shared/domain/format';
import type { TaxGuide } from '../shared/domain/records';
import { SLATE, WHITE, WORKBOOK_AUTHOR, LANDSCAPE_WIDTH, PAGE_MARGIN } from '../documents/conventions';
import type { PdfDocument, PdfKit } from '../documents/pdfKit';
import { BONUS_AMOUNT, bonusCycle, groupByStore, type BonusEvaluation } from './bonus';
import type { ReportGroup } from './reports';
import { REPORT_TYPES, storeTitle } from './reports';
import type { PaymentType } from './payroll';
import { exportGroups, NO_COMPANY, type TaxExportFilter } from './taxGuides';
import {
  drawStoreGroupedPdf, fillStoreGroupedSheet, type GroupedLayout, type GroupRow,
} from './storeGroupedReport';

const upper = (text: string) => text.toLocaleUpperCase('pt-BR');
const monthHeading = (month: IsoMonth) => upper(monthLabel(month));

// ---- attendance bonus -------------------------------------------------------

export function bonusCycleLine(month: IsoMonth): string {
  const cycle = bonusCycle(month);
  return `Ciclo: ${formatDateBR(cycle.start)} a ${formatDateBR(cycle.end)} | Pagamento: ${formatDateBR(cycle.payment)} | Valor individual: ${formatCurrency(BONUS_AMOUNT)}`;
}

function bonusLayout(shown: BonusEvaluation[], forSheet: boolean): GroupedLayout {
  const groups = groupByStore(shown).map((group) => ({
    name: storeTitle(group.store),
    total: group.total,
    rows: group.items.map((ev): GroupRow => ({
      cells: [
        forSheet ? upper(ev.employee.employee ?? '') : (ev.employee.employee ?? ''),
        forSheet ? upper(ev.employee.role ?? '') : (ev.employee.role ?? ''),
        ev.status,
        ev.reason,
        { money: ev.amount },
      ],
      alert: ev.status === 'Não elegível' ? [2] : undefined,
    })),
  }));
  return {
    head: ['NOME', 'FUNÇÃO', 'STATUS', 'MOTIVO', 'VALOR'],
    totalLabel: 'TOTAL DA LOJA',
    groups,
    grandTotal: shown.reduce((sum, ev) => sum + ev.amount, 0),
  };
}

export function drawBonusPdf(kit: PdfKit, month: IsoMonth, shown: BonusEvaluation[]): PdfDocument {
  const doc = kit.createPdf('landscape');
  doc.setFillColor(...SLATE);
  doc.rect(0, 0, LANDSCAPE_WIDTH, 32, 'F');
  doc.setTextColor(...WHITE);
  doc.setFont('helvetica', 'bold');
  doc.setFontSize(17);
  doc.text('RELATÓRIO DE BONIFICAÇÃO', PAGE_MARGIN, 14);
  doc.setFontSize(9);
  doc.text(bonusCycleLine(month), PAGE_MARGIN, 23);
  drawStoreGroupedPdf(kit, doc, bonusLayout(shown, false), {
    startY: 39,
    groupBreakY: 174,
    band: { height: 10, fontSize: 11, textDy: 6.8 },
    table: { fontSize: 8, lineWidth: 0.1 },
    widths: [65, 46, 30, 90, 38],
    boldColumns: [0],
    grand: { breakY: 186, fill: [22, 101, 52], x: 178, width: 105 },
  });
  return doc;
}

export function fillBonusWorkbook(workbook: Workbook, month: IsoMonth, shown: BonusEvaluation[]): void {
  fillStoreGroupedSheet(workbook, bonusLayout(shown, true), {
    sheetName: 'Bonificação',
    widths: [42, 30, 18, 48, 16],
    headings: [
      { text: `RELATÓRIO DE BONIFICAÇÃO — ${monthHeading(month)}`, font: { size: 15, bold: true, color: { argb: 'FFFFFFFF' } }, fill: 'FF111111' },
      { text: bonusCycleLine(month), font: {} },
      { text: '', font: {} },
    ],
    headFill: 'FFE5E7EB',
    grandFill: 'FF166534',
    boldColumns: [0],
    boldAmount: false,
  });
}

// ---- financial report -------------------------------------------------------

function financialLayout(groups: ReportGroup[]): GroupedLayout {
  return {
    head: ['NOME', 'FUNÇÃO', 'VALOR'],
    totalLabel: 'TOTAL',
    groups: groups.map((group) => ({
      name: storeTitle(group.store),
      total: group.total,
      rows: group.rows.map((row) => ({
        cells: [upper(row.employee.employee ?? ''), upper(row.employee.role ?? ''), { money: row.value }],
      })),
    })),
    grandTotal: groups.reduce((sum, group) => sum + group.total, 0),
  };
}

/** "2025-03" → "03/2025". */
export const monthSlash = (month: IsoMonth) => `${month.slice(5, 7)}/${month.slice(0, 4)}`;

export function typesLine(types: PaymentType[]): string {
  return `Tipos: ${REPORT_TYPES.filter((t) => types.includes(t.key)).map((t) => t.label).join(', ')}`;
}

export function drawFinancialPdf(kit: PdfKit, month: IsoMonth, types: PaymentType[], groups: ReportGroup[], now: Date): PdfDocument {
  const doc = kit.createPdf('landscape');
  doc.setTextColor(0, 0, 0);
  doc.setFont('helvetica', 'normal');
  doc.setFontSize(18);
  doc.text('Relatório financeiro', PAGE_MARGIN, 17);
  doc.setFontSize(9);
  doc.text(`Mês: ${monthSlash(month)} | Gerado em ${now.toLocaleString('pt-BR')}`, PAGE_MARGIN, 24);
  doc.text(typesLine(types), PAGE_MARGIN, 30);
  drawStoreGroupedPdf(kit, doc, financialLayout(groups), {
    startY: 36,
    groupBreakY: 175,
    band: { height: 11, fontSize: 12, textDy: 7.2 },
    table: { fontSize: 9, lineWidth: 0.12, cellPadding: { top: 3, bottom: 3, left: 4, right: 4 }, headAlign: 'left' },
    widths: [132, 92, 45],
    boldColumns: [0],
    grand: { breakY: 188, fill: SLATE, x: 185, width: 98 },
  });
  return doc;
}

const PRINT_MARGINS = { left: 0.25, right: 0.25, top: 0.4, bottom: 0.4, header: 0.15, footer: 0.15 };

export function fillFinancialWorkbook(workbook: Workbook, month: IsoMonth, groups: ReportGroup[]): void {
  workbook.creator = WORKBOOK_AUTHOR;
  fillStoreGroupedSheet(workbook, financialLayout(groups), {
    sheetName: 'Financeiro',
    widths: [48, 36, 20],
    headings: [
      { text: `RELATÓRIO FINANCEIRO — COMPETÊNCIA ${monthHeading(month)}`, font: { size: 15, bold: true, color: { argb: 'FFFFFFFF' } }, fill: 'FF111111', height: 28 },
      { text: '', font: {} },
    ],
    print: { margins: PRINT_MARGINS, printArea: true },
    border: 'FF555555',
    headFill: 'FFE5E7EB',
    headAmountRight: true,
    darkText: 'FF111827',
    grandFill: 'FF1E293B',
    sizes: { group: 13, row: 10, grand: 11 },
    heights: { group: 24, head: 22, row: 21, total: 22, grand: 25 },
    boldColumns: [0],
    boldAmount: true,
  });
}

// ---- tax guides ---------------------------------------------------------------

export function fillTaxWorkbook(workbook: Workbook, month: IsoMonth, filter: TaxExportFilter, guides: TaxGuide[]): void {
  workbook.creator = WORKBOOK_AUTHOR;
  const groups = exportGroups(guides);
  fillStoreGroupedSheet(
    workbook,
    {
      head: ['NOME DO IMPOSTO', 'EMPRESA', 'VALOR'],
      totalLabel: 'TOTAL DA EMPRESA',
      groups: groups.map((group) => ({
        name: group.company,
        total: group.total,
        rows: group.guides.map((g) => ({
          cells: [g.description ?? '', group.company === NO_COMPANY ? '' : (g.category ?? ''), { money: Number(g.amount) || 0 }],
        })),
      })),
      grandTotal: groups.reduce((sum, group) => sum + group.total, 0),
    },
    {
      sheetName: 'Impostos',
      widths: [42, 34, 20],
      headings: [
        { text: `CONTROLE DE IMPOSTOS — ${monthHeading(month)}`, font: { size: 15, bold: true, color: { argb: 'FFFFFFFF' } }, fill: 'FF1E293B', height: 28 },
        { text: `FILTRO: ${upper(filter)}`, font: { size: 10, bold: true, color: { argb: 'FF475569' } } },
        { text: '', font: {} },
      ],
      frozenRows: 2,
      print: {},
      border: 'FF94A3B8',
      headFill: 'FFE2E8F0',
      grandFill: 'FF1E293B',
      sizes: { group: 13, row: 10 },
      heights: { group: 24, head: 23, row: 21, total: 23, grand: 24 },
      boldColumns: [0],
      boldAmount: true,
    },
  );
}
