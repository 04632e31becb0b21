// Drawing steps the administrative documents share: black Helvetica, the
// logo, the company heading and the signature rules.
import type { PdfDocument } from '../documents/pdfKit';
import { addCompanyLogo, isEmployerCompany } from '../documents/companyLogo';

export const PAGE_CENTRE = 105;

export function face(doc: PdfDocument, style: 'normal' | 'bold', size: number): void {
  doc.setFont('helvetica', style);
  doc.setFontSize(size);
  doc.setTextColor(0, 0, 0);
}

export function rule(doc: PdfDocument, x1: number, x2: number, y: number): void {
  doc.setDrawColor(0, 0, 0);
  doc.setLineWidth(0.3);
  doc.line(x1, y, x2, y);
}

/** The logo centred at the head of the page; true when it was drawn. */
export function headLogo(doc: PdfDocument, company: string): Promise<boolean> {
  return addCompanyLogo(doc, company, 79, 8, 52);
}

/** The lowest baseline a text may take on a portrait page, and where a continued page starts. */
export const PAGE_BOTTOM = 285;
export const CONTINUED_TOP = 25;

// jsPDF measures Helvetica up to about 1.2 % narrower than the font a viewer
// draws (pdftotext agrees with the viewer): text wrapped or justified to the
// full width ran a millimetre or two past its box.
const MEASURE_SLACK = 0.985;

/** A text's lines wrapped so that, as drawn, they fit the width in the current font. */
export function wrap(doc: PdfDocument, text: string, width: number): string[] {
  return doc.splitTextToSize(text, width * MEASURE_SLACK) as string[];
}

/**
 * A text wrapped to its box, one line every `step` mm from y; answers the
 * number of lines, so that the blocks below can move down by the extra ones.
 */
export function wrappedLines(
  doc: PdfDocument, text: string, x: number, y: number, width: number, step: number, align: 'left' | 'center' = 'left',
): number {
  const lines = wrap(doc, text, width);
  lines.forEach((line, i) => doc.text(line, x, y + i * step, align === 'center' ? { align } : undefined));
  return lines.length;
}

/** Company name (left out for the employer, whose logo already names it) and CNPJ, centred; answers the extra lines of a long name. */
export function companyHeading(doc: PdfDocument, company: string, cnpj: string, nameY: number, cnpjY: number, size = 11): number {
  face(doc, 'bold', size);
  const extra = isEmployerCompany(company) ? 0 : wrappedLines(doc, company.toUpperCase(), PAGE_CENTRE, nameY, 150, 5, 'center') - 1;
  wrappedLines(doc, cnpj, PAGE_CENTRE, cnpjY + 5 * extra, 150, 5, 'center');
  return extra;
}

/** Where the last part of a paragraph starts and how many lines it has there. */
export interface Flowed {
  y: number;
  lines: number;
}

/**
 * A wrapped paragraph from y. Lines that would pass the page bottom continue
 * at the top of a new page, so a long text never runs over what follows; the
 * answer places the next block as after a paragraph on one page.
 */
export function paragraph(
  doc: PdfDocument,
  text: string,
  x: number,
  y: number,
  width: number,
  lineHeightFactor: number,
  align: 'left' | 'center' | 'justify' = 'left',
): Flowed {
  const lines = wrap(doc, text, width);
  const leading = (doc.getFontSize() * lineHeightFactor) / doc.internal.scaleFactor;
  let start = 0;
  let top = y;
  for (;;) {
    const fit = Math.max(1, Math.floor((PAGE_BOTTOM - top) / leading) + 1);
    const part = lines.slice(start, start + fit);
    const last = start + part.length >= lines.length;
    if (align === 'justify') {
      // jsPDF leaves the last line of what it is given unjustified: a part that
      // continues on the next page gets an empty last line, so all its own are justified.
      doc.text(last ? part : [...part, ''], x, top, { maxWidth: width * MEASURE_SLACK, align, lineHeightFactor });
    } else {
      doc.text(part, x, top, { align, lineHeightFactor });
    }
    if (last) return { y: top, lines: part.length };
    start += part.length;
    doc.addPage();
    top = CONTINUED_TOP;
  }
}
