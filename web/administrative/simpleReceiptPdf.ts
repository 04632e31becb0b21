// The simple receipt: a declaration of an amount received, centred on the page.
import type { IsoDate } from '../shared/domain/dates';
import { amountFigureAndWords } from '../documents/amountInWords';
import { buildPdf, type PdfDocument, type PdfKit } from '../documents/pdfKit';
import { formatLongDate, placeOfIssue } from './documentText';
import { CONTINUED_TOP, PAGE_BOTTOM, PAGE_CENTRE, companyHeading, face, headLogo, paragraph, rule, wrap, wrappedLines } from './pdfLayout';

export interface SimpleReceiptData {
  company: string;
  cnpj: string;
  name: string;
  cpf: string;
  amount: number;
  reference: string;
  receiptDate: IsoDate;
}

const WIDTH = 150;
const STEP = 5;
/** Signature rule to the signer's CPF, and the room left above the rule for signing. */
const SIGNATURE_BLOCK = 28;
const SIGNING_ROOM = 25;

export function buildSimpleReceipt(data: SimpleReceiptData): Promise<PdfDocument> {
  return buildPdf((kit) => drawSimpleReceipt(kit, data));
}

async function drawSimpleReceipt(kit: PdfKit, data: SimpleReceiptData): Promise<PdfDocument> {
  const doc = kit.createPdf('portrait');
  const logo = await headLogo(doc, data.company);
  // Each wrapped extra line of a block moves the blocks below it down.
  let shift = 0;
  const at = (withLogo: number, without: number) => (logo ? withLogo : without) + shift;
  const centred = { align: 'center' as const };

  face(doc, 'bold', 18);
  doc.text('RECIBO', PAGE_CENTRE, at(54, 28), centred);
  shift += STEP * companyHeading(doc, data.company, data.cnpj, at(70, 44), at(78, 52));

  face(doc, 'normal', 11);
  shift += STEP * (wrappedLines(doc, `EU, ${data.name.toUpperCase()}, CPF ${data.cpf},`, PAGE_CENTRE, at(98, 72), WIDTH, STEP, 'center') - 1);
  const { figure, words } = amountFigureAndWords(data.amount);
  const declaration = `DECLARO QUE RECEBI da empresa ${data.company.toUpperCase()} a importância de ${figure} (${words}), referente a ${data.reference.trim()}.`;
  const declared = paragraph(doc, declaration, PAGE_CENTRE, at(114, 88), WIDTH, 1.5, 'center');
  // The place and the signature keep their heights unless the text above reaches them.
  const leading = (11 * 1.5 * 25.4) / 72;
  const continued = doc.getNumberOfPages() > 1;
  let place = Math.max(continued ? 0 : at(165, 128), declared.y + leading * declared.lines + 8);
  const nameLines = wrap(doc, data.name, 140);
  let s = Math.max(continued ? 0 : at(210, 168), place + SIGNING_ROOM);
  if (s + SIGNATURE_BLOCK + STEP * (nameLines.length - 1) > PAGE_BOTTOM) {
    doc.addPage();
    place = CONTINUED_TOP;
    s = place + SIGNING_ROOM + 15;
  }
  doc.text(`${placeOfIssue(data.company)}, ${formatLongDate(data.receiptDate)}.`, PAGE_CENTRE, place, centred);

  rule(doc, 35, 175, s);
  face(doc, 'bold', 11);
  doc.text('ASSINATURA DO(A) RECEBEDOR(A)', PAGE_CENTRE, s + 9, centred);
  face(doc, 'normal', 11);
  nameLines.forEach((line, i) => doc.text(line, PAGE_CENTRE, s + 19 + STEP * i, centred));
  doc.text(`CPF: ${data.cpf}`, PAGE_CENTRE, s + 28 + STEP * (nameLines.length - 1), centred);
  return doc;
}
