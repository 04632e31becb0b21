// The warning letter, always issued by the employer company. Its blocks stand
// at fixed heights whether or not the logo could be drawn.
import type { IsoDate } from '../app/domain/dates';
import type { Gender } from '../app/domain/records';
import { loadPdfKit, type PdfDocument } from '../documents/pdfKit';
import { formatLongDate } from './documentText';
import { PAGE_CENTRE, face, headLogo, paragraph, rule } from './pdfLayout';
import { roleLabel, warningParagraphs } from './warning';

export interface WarningLetterData {
  employerName: string;
  employerCnpj: string;
  name: string;
  cpf: string;
  gender?: Gender;
  offenceDates: IsoDate[];
  normalizedReason: string;
  issueDate: IsoDate;
}

const LEFT = 23;
const WIDTH = 164;
const LINE = 6.2;

export async function buildWarningLetter(data: WarningLetterData): Promise<PdfDocument> {
  const kit = await loadPdfKit();
  const doc = kit.createPdf('portrait');
  await headLogo(doc, data.employerName);
  const centred = { align: 'center' as const };
  const role = roleLabel(data.gender);

  face(doc, 'bold', 10.5);
  doc.text(data.employerCnpj, PAGE_CENTRE, 47, centred);
  face(doc, 'bold', 15);
  doc.text('ADVERTÊNCIA DISCIPLINAR', PAGE_CENTRE, 61, centred);
  face(doc, 'normal', 10.5);
  doc.text(`${role}: ${data.name}`, LEFT, 75);
  doc.text(`CPF: ${data.cpf}`, LEFT, 83);

  const [first, second] = warningParagraphs(data.offenceDates, data.normalizedReason);
  face(doc, 'normal', 11);
  const lines1 = paragraph(doc, first, LEFT, 99, WIDTH, 1.55, 'justify');
  const p2 = 99 + LINE * lines1 + 8;
  const lines2 = paragraph(doc, second, LEFT, p2, WIDTH, 1.55, 'justify');
  doc.text(`Ostrelha, ${formatLongDate(data.issueDate)}.`, LEFT, Math.max(158, p2 + LINE * lines2 + 16));

  rule(doc, 23, 88, 215);
  rule(doc, 119, 184, 215);
  face(doc, 'normal', 9.5);
  doc.text(role, 55.5, 221, centred);
  doc.text('Empresa', 151.5, 221, centred);
  face(doc, 'normal', 9);
  doc.text('Testemunhas', LEFT, 245);
  rule(doc, 23, 88, 255);
  rule(doc, 119, 184, 255);
  doc.text('Nome', 55.5, 261, centred);
  doc.text('CPF', 151.5, 261, centred);
  return doc;
}
