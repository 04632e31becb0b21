// The HR reports as one landscape PDF: a header band on the first page, then
// every section with its title and table; the accounting section as one table
// per group that has rows.
import type { PdfDocument, PdfKit } from '../../documents/pdfKit';
import { DARK_SLATE, GRAPHITE, NEW_PAGE_Y, PAGE_MARGIN, WHITE } from '../../documents/conventions';
import { drawReportBand } from '../occurrences/accountingReport';
import { ACCOUNTING, ACCOUNTING_GROUPS, groupRows, type CellValue, type ReportSection } from './sections';

export interface HrReportsHeader {
  /** "{start} a {end}" in Brazilian dates. */
  range: string;
  storeLabel: string;
  recordCount: number;
  logo: string | null;
}

const FIRST_SECTION_Y = 41;
/** A section title below this line starts a new page. */
const SECTION_BREAK_Y = 165;
/** A group of the accounting section below this line starts a new page. */
const GROUP_BREAK_Y = 168;
/** Room below the title of an accounting section that has no group to print. */
const EMPTY_SECTION_GAP = 8;

const cells = (rows: CellValue[][]) => rows.map((row) => row.map(String));

function table(kit: PdfKit, doc: PdfDocument, startY: number, head: string[], body: CellValue[][]): number {
  return kit.table(doc, {
    startY,
    theme: 'striped',
    head: [head],
    body: cells(body),
    styles: { fontSize: 8, cellPadding: 2.5, textColor: DARK_SLATE },
    headStyles: { fillColor: GRAPHITE, textColor: WHITE, fontStyle: 'bold' },
    alternateRowStyles: { fillColor: [244, 244, 244] },
    margin: { left: PAGE_MARGIN, right: PAGE_MARGIN, top: NEW_PAGE_Y },
  });
}

function accountingTables(kit: PdfKit, doc: PdfDocument, section: ReportSection, titleY: number): number {
  let y = titleY;
  let drawn = false;
  for (const group of ACCOUNTING_GROUPS) {
    const rows = groupRows(section, group);
    if (rows.length === 0) continue;
    if (y > GROUP_BREAK_Y) {
      doc.addPage();
      y = NEW_PAGE_Y;
    }
    doc.setFont('helvetica', 'bold');
    doc.setFontSize(10);
    doc.setTextColor(...DARK_SLATE);
    doc.text(group, PAGE_MARGIN, y + 7);
    y = table(kit, doc, y + 10, ['FUNCIONÁRIO', 'DATA', 'DETALHE'], rows) + 6;
    drawn = true;
  }
  // Without any group the next title would be written over this one.
  return drawn ? y : y + EMPTY_SECTION_GAP;
}

export function drawHrReportsPdf(kit: PdfKit, sections: ReportSection[], header: HrReportsHeader): PdfDocument {
  const doc = kit.createPdf('landscape');
  drawReportBand(doc, {
    height: 34,
    fill: GRAPHITE,
    title: 'Relatórios de Recursos Humanos',
    titleSize: 18,
    subtitle: `${header.range} | ${header.storeLabel} | ${header.recordCount} registro(s)`,
    logo: header.logo,
  });
  let y = FIRST_SECTION_Y;
  sections.forEach((section, index) => {
    if (index > 0 && y > SECTION_BREAK_Y) {
      doc.addPage();
      y = NEW_PAGE_Y;
    }
    doc.setFont('helvetica', 'bold');
    doc.setFontSize(12);
    doc.setTextColor(...DARK_SLATE);
    doc.text(section.type, PAGE_MARGIN, y);
    if (section.type === ACCOUNTING) {
      y = accountingTables(kit, doc, section, y);
    } else {
      y = table(kit, doc, y + 4, section.headers, section.rows.map((r) => r.values)) + 10;
    }
  });
  return doc;
}
