// The simple receipt: a declaration of an amount received, centred on the page.
import type { IsoDate } from '../app/domain/dates';
import { amountFigureAndWords } from '../documents/amountInWords';
import { loadPdfKit, type PdfDocument } from '../documents/pdfKit';
import { formatLongDate, placeOfIssue } from './documentText';
import { PAGE_CENTRE, companyHeading, face, headLogo, paragraph, rule } from './pdfLayout';

export interface SimpleReceiptData {
  company: string;
  cnpj: string;
  name: string;
  cpf: string;
  amount: number;
  reference: string;
  receiptDate: IsoDate;
}

export async function buildSimpleReceipt(data: SimpleReceiptData): Promise<PdfDocument> {
  const kit = await loadPdfKit();
  const doc = kit.createPdf('portrait');
  const logo = await headLogo(doc, data.company);
  const at = (withLogo: number, without: number) => (logo ? withLogo : without);
  const centred = { align: 'center' as const };

  face(doc, 'bold', 18);
  doc.text('RECIBO', PAGE_CENTRE, at(54, 28), centred);
  companyHeading(doc, data.company, data.cnpj, at(70, 44), at(78, 52));

  face(doc, 'normal', 11);
  doc.text(`EU, ${data.name.toUpperCase()}, CPF ${data.cpf},`, PAGE_CENTRE, at(98, 72), centred);
  const { figure, words } = amountFigureAndWords(data.amount);
  const declaration = `DECLARO QUE RECEBI da empresa ${data.company.toUpperCase()} a importância de ${figure} (${words}), referente a ${data.reference.trim()}.`;
  paragraph(doc, declaration, PAGE_CENTRE, at(114, 88), 150, 1.5, 'center');
  doc.text(`${placeOfIssue(data.company)}, ${formatLongDate(data.receiptDate)}.`, PAGE_CENTRE, at(165, 128), centred);

  const s = at(210, 168);
  rule(doc, 35, 175, s);
  face(doc, 'bold', 11);
  doc.text('ASSINATURA DO(A) RECEBEDOR(A)', PAGE_CENTRE, s + 9, centred);
  face(doc, 'normal', 11);
  doc.text(data.name, PAGE_CENTRE, s + 19, centred);
  doc.text(`CPF: ${data.cpf}`, PAGE_CENTRE, s + 28, centred);
  return doc;
}
