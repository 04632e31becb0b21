// The accounting report of a month: per formal employee the occurrences that
// change the payroll (absences, sick notes, holidays worked, advances) and the
// transit deduction.
import { formatDateBR, type IsoMonth } from '../../shared/domain/dates';
import { isFormallyEmployed, occurrencesByEmployee, receivesTransitBenefit, sickNoteDays, type Occurrence, type OccurrenceType } from '../../shared/domain/records';
import { formatCurrency } from '../../shared/domain/format';
import type { PdfDocument, PdfKit } from '../../documents/pdfKit';
import { DARK_SLATE, LANDSCAPE_WIDTH, NEW_PAGE_Y, PAGE_MARGIN, SLATE, WHITE } from '../../documents/conventions';
import { drawLogoInBox } from '../../documents/reportLogo';
import { ALL_STORES, monthNumeric, type EmployeeMonthSummary } from './monthView';

const LINE_TEXT: Partial<Record<OccurrenceType, string>> = {
  Falta: 'FALTA',
  Atestado: 'ATESTADO',
  'Feriado trabalhado': 'FERIADO TRABALHADO',
  Vale: 'DESCONTAR VALE',
};

export interface AccountingBlock {
  name: string;
  store: string;
  role: string;
  lines: [string, string, string][];
}

function periodOf(o: Occurrence): string {
  if (o.type === 'Atestado') return `${sickNoteDays(o)} dia(s)`;
  if (o.type === 'Vale') return `${formatCurrency(o.amount ?? 0)} do dia ${formatDateBR(o.date)}`;
  return '';
}

/**
 * Formal employees with a payroll occurrence in the month, or with the transit
 * benefit (listed every month, for the "DESCONTAR PASSAGEM" line).
 */
export function accountingBlocks(summaries: EmployeeMonthSummary[], monthOccurrences: Occurrence[]): AccountingBlock[] {
  const byEmployee = occurrencesByEmployee(monthOccurrences);
  return summaries
    .filter((s) => isFormallyEmployed(s.employee))
    .filter((s) => s.faults + s.certificates + s.holidays + s.vouchers > 0 || receivesTransitBenefit(s.employee))
    .map(({ employee }) => {
      const lines = (byEmployee.get(employee.id) ?? [])
        .filter((o) => LINE_TEXT[o.type])
        .map((o): [string, string, string] => [LINE_TEXT[o.type] as string, formatDateBR(o.date), periodOf(o)]);
      if (receivesTransitBenefit(employee)) lines.push(['DESCONTAR PASSAGEM', '', '']);
      return { name: String(employee.employee ?? ''), store: employee.store ?? '', role: employee.role ?? '', lines };
    });
}

export const FIRST_BLOCK_Y = 42;
/** A block that would start below this line goes to a new page. */
export const PAGE_BREAK_Y = 175;

/** Where the next block starts: on a new page once the cursor is past the threshold. */
export function nextBlockStart(y: number): { y: number; newPage: boolean } {
  return y > PAGE_BREAK_Y ? { y: NEW_PAGE_Y, newPage: true } : { y, newPage: false };
}

export function storeLabel(store: string): string {
  return store === ALL_STORES ? 'Todas as lojas' : store;
}

/** Header band of a landscape report: title and subtitle right of the logo, or at the margin without one. */
export function drawReportBand(
  doc: PdfDocument,
  options: { height: number; fill: [number, number, number]; title: string; titleSize: number; subtitle: string; logo: string | null },
): void {
  doc.setFillColor(...options.fill);
  doc.rect(0, 0, LANDSCAPE_WIDTH, options.height, 'F');
  const withLogo = drawLogoInBox(doc, options.logo, 12, 5, 27, 23);
  const x = withLogo ? 45 : PAGE_MARGIN;
  doc.setTextColor(...WHITE);
  doc.setFont('helvetica', 'bold');
  doc.setFontSize(options.titleSize);
  doc.text(options.title, x, 15);
  doc.setFont('helvetica', 'normal');
  doc.setFontSize(9);
  doc.text(options.subtitle, x, 23);
}

export function drawAccountingPdf(
  kit: PdfKit,
  input: { month: IsoMonth; store: string; blocks: AccountingBlock[]; logo: string | null },
): PdfDocument {
  const doc = kit.createPdf('landscape');
  drawReportBand(doc, {
    height: 32,
    fill: SLATE,
    title: 'RELATÓRIO PARA CONTABILIDADE',
    titleSize: 18,
    subtitle: `${monthNumeric(input.month)} - ${storeLabel(input.store)}`,
    logo: input.logo,
  });
  let y = FIRST_BLOCK_Y;
  for (const block of input.blocks) {
    const start = nextBlockStart(y);
    if (start.newPage) doc.addPage();
    y = start.y;
    doc.setTextColor(...DARK_SLATE);
    doc.setFont('helvetica', 'bold');
    doc.setFontSize(11);
    doc.text(block.name.toLocaleUpperCase('pt-BR'), PAGE_MARGIN, y);
    doc.setFont('helvetica', 'normal');
    doc.setFontSize(8);
    doc.text(`${block.store} · ${block.role}`, PAGE_MARGIN, y + 5);
    const end = kit.table(doc, {
      startY: y + 8,
      theme: 'grid',
      head: [['OCORRÊNCIA', 'DATA', 'PERÍODO']],
      body: block.lines,
      styles: { fontSize: 9, textColor: DARK_SLATE },
      headStyles: { fillColor: SLATE, textColor: WHITE, fontStyle: 'bold' },
      // Fixed widths: sized by their content the columns moved from one block to the next.
      columnStyles: { 0: { cellWidth: 100 }, 1: { cellWidth: 45 } },
      // With the default bottom margin (14 mm) a block started just above the
      // threshold lost its first line to the next page; 10 mm keeps the name,
      // the head row and the first line of any block together.
      margin: { left: PAGE_MARGIN, right: PAGE_MARGIN, top: NEW_PAGE_Y, bottom: 10 },
    });
    y = end + 9;
  }
  return doc;
}
