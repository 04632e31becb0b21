// The warning letter, always issued by the employer company. Its blocks stand
// at fixed heights whether or not the logo could be drawn.
import type { IsoDate } from '../shared/domain/dates';
import type { Gender } from '../shared/domain/records';
import { buildPdf, type PdfDocument, type PdfKit } from '../documents/pdfKit';
import { formatLongDate } from './documentText';
import { CONTINUED_TOP, PAGE_BOTTOM, PAGE_CENTRE, face, headLogo, paragraph, rule, wrappedLines } from './pdfLayout';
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
const STEP = 5;
/** The signature and witness blocks, from the signature rules to the witness labels. */
const SIGNATURES = 46;
/** Room left above the signature rules for signing. */
const SIGNING_ROOM = 30;

export function buildWarningLetter(data: WarningLetterData): Promise<PdfDocument> {
  return buildPdf((kit) => drawWarningLetter(kit, data));
}

async function drawWarningLetter(kit: PdfKit, data: WarningLetterData): Promise<PdfDocument> {
  const doc = kit.createPdf('portrait');
  await headLogo(doc, data.employerName);
  const centred = { align: 'center' as const };
  const role = roleLabel(data.gender);

  face(doc, 'bold', 10.5);
  doc.text(data.employerCnpj, PAGE_CENTRE, 47, centred);
  face(doc, 'bold', 15);
  doc.text('ADVERTÊNCIA DISCIPLINAR', PAGE_CENTRE, 61, centred);
  face(doc, 'normal', 10.5);
  // A name too long for one line wraps and moves the blocks below it down.
  let shift = STEP * (wrappedLines(doc, `${role}: ${data.name}`, LEFT, 75, WIDTH, STEP) - 1);
  shift += STEP * (wrappedLines(doc, `CPF: ${data.cpf}`, LEFT, 83 + shift, WIDTH, STEP) - 1);

  const [first, second] = warningParagraphs(data.offenceDates, data.normalizedReason);
  face(doc, 'normal', 11);
  const p1 = paragraph(doc, first, LEFT, 99 + shift, WIDTH, 1.55, 'justify');
  const p2 = paragraph(doc, second, LEFT, p1.y + LINE * p1.lines + 8, WIDTH, 1.55, 'justify');
  const continued = doc.getNumberOfPages() > 1;
  let place = Math.max(continued ? 0 : 158 + shift, p2.y + LINE * p2.lines + 16);
  // The signatures stand at their height unless the text above reaches them; then below it, or on a new page.
  let signatures = Math.max(continued ? 0 : 215 + shift, place + SIGNING_ROOM);
  if (signatures + SIGNATURES > PAGE_BOTTOM) {
    doc.addPage();
    place = CONTINUED_TOP;
    signatures = place + 57;
  }
  doc.text(`Ostrelha, ${formatLongDate(data.issueDate)}.`, LEFT, place);

  const sy = signatures;
  rule(doc, 23, 88, sy);
  rule(doc, 119, 184, sy);
  face(doc, 'normal', 9.5);
  doc.text(role, 55.5, sy + 6, centred);
  doc.text('Empresa', 151.5, sy + 6, centred);
  face(doc, 'normal', 9);
  doc.text('Testemunhas', LEFT, sy + 30);
  rule(doc, 23, 88, sy + 40);
  rule(doc, 119, 184, sy + 40);
  doc.text('Nome', 55.5, sy + 46, centred);
  doc.text('CPF', 151.5, sy + 46, centred);
  return doc;
}
