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

/** Company name (left out for the employer, whose logo already names it) and CNPJ, centred. */
export function companyHeading(doc: PdfDocument, company: string, cnpj: string, nameY: number, cnpjY: number, size = 11): void {
  face(doc, 'bold', size);
  if (!isEmployerCompany(company)) doc.text(company.toUpperCase(), PAGE_CENTRE, nameY, { align: 'center' });
  doc.text(cnpj, PAGE_CENTRE, cnpjY, { align: 'center' });
}

/** A wrapped paragraph; answers its number of lines. */
export function paragraph(
  doc: PdfDocument,
  text: string,
  x: number,
  y: number,
  width: number,
  lineHeightFactor: number,
  align: 'left' | 'center' | 'justify' = 'left',
): number {
  const lines = doc.splitTextToSize(text, width) as string[];
  if (align === 'justify') doc.text(text, x, y, { maxWidth: width, align, lineHeightFactor });
  else doc.text(lines, x, y, { align, lineHeightFactor });
  return lines.length;
}
