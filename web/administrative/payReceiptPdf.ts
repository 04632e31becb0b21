// The salary and advance receipts: one A4 page. Every block below the logo
// has two heights, the first when the logo was drawn, the second without it.
import { formatDateBR, type IsoDate, type IsoMonth } from '../shared/domain/dates';
import { amountFigureAndWords } from '../documents/amountInWords';
import { buildPdf, type PdfDocument, type PdfKit } from '../documents/pdfKit';
import { formatLongDate, placeOfIssue } from './documentText';
import { CONTINUED_TOP, PAGE_BOTTOM, companyHeading, face, headLogo, paragraph, rule, wrap, wrappedLines } from './pdfLayout';
import { columnValue, monthDigits, printedReais, type ReceiptKind } from './receipt';

export interface PayReceiptData {
  kind: ReceiptKind;
  company: string;
  /** The CNPJ line: the store's CNPJ or "CNPJ não informado". */
  cnpj: string;
  name: string;
  cpf: string;
  /** The amount paid, in whole cents: the sum of the printed lines. */
  total: number;
  items: Array<[string, string]>;
  month: IsoMonth;
  periodStart: IsoDate;
  periodEnd: IsoDate;
  receiptDate: IsoDate;
}

const LEFT = 30;
const RIGHT = 180;
const VALUE_X = 155;
const WIDTH = 150;
const LINE = 5.5;
/** A one-line text step of the 11 pt blocks, for the extra lines of a wrapped one. */
const WRAP_STEP = 5;
/** Item labels wrap before the value column. */
const LABEL_WIDTH = VALUE_X - LEFT - 4;
/** Height of the lower block (declaration to the signer's CPF) below its first rule. */
const LOWER_BLOCK = 78;

export function buildPayReceipt(data: PayReceiptData): Promise<PdfDocument> {
  return buildPdf((kit) => drawPayReceipt(kit, data));
}

async function drawPayReceipt(kit: PdfKit, data: PayReceiptData): Promise<PdfDocument> {
  const doc = kit.createPdf('portrait');
  const logo = await headLogo(doc, data.company);
  // Each wrapped extra line of a block moves the blocks below it down.
  let shift = 0;
  const at = (withLogo: number, without: number) => (logo ? withLogo : without) + shift;

  shift += WRAP_STEP * companyHeading(doc, data.company, data.cnpj, at(45, 22), at(53, 30));
  rule(doc, LEFT, RIGHT, at(61, 40));

  face(doc, 'bold', 16);
  doc.text(data.kind === 'salary' ? 'RECIBO DE PAGAMENTO' : 'RECIBO DE ADIANTAMENTO', LEFT, at(74, 55));

  face(doc, 'normal', 11);
  shift += WRAP_STEP * (wrappedLines(doc, `Empregado(a): ${data.name}`, LEFT, at(87, 68), WIDTH, WRAP_STEP) - 1);
  shift += WRAP_STEP * (wrappedLines(doc, `CPF: ${data.cpf}`, LEFT, at(95, 76), WIDTH, WRAP_STEP) - 1);

  const { figure, words } = amountFigureAndWords(printedReais(data.total));
  const p1 = paragraph(doc, `Recebi da empresa ${data.company.toUpperCase()} a importância de ${figure} (${words}),`, LEFT, at(108, 89), WIDTH, 1.35);
  const [year] = data.month.split('-');
  const reference =
    data.kind === 'salary'
      ? `referente ao pagamento de salário do período de ${formatDateBR(data.periodStart)} até ${formatDateBR(data.periodEnd)}.`
      : `referente ao adiantamento salarial da competência ${monthDigits(data.month)}/${year}.`;
  const p2 = paragraph(doc, reference, LEFT, p1.y + LINE * p1.lines + 3, WIDTH, 1.35);

  const r = p2.y + LINE * p2.lines + 8;
  rule(doc, LEFT, RIGHT, r);
  let h = r + 12;
  if (h + 12 > PAGE_BOTTOM) {
    doc.addPage();
    h = CONTINUED_TOP;
  }
  face(doc, 'bold', 11);
  doc.text('Descrição', LEFT, h);
  doc.text('Valor (R$)', VALUE_X, h);

  face(doc, 'normal', 11);
  // A long label wraps within its column; the next line follows its last one.
  let next = h + 12;
  let y = next;
  for (const [label, value] of data.items) {
    const lines = wrap(doc, label, LABEL_WIDTH);
    if (next + WRAP_STEP * (lines.length - 1) > PAGE_BOTTOM) {
      doc.addPage();
      next = CONTINUED_TOP;
    }
    y = next;
    lines.forEach((line, i) => doc.text(line, LEFT, y + WRAP_STEP * i));
    doc.text(value, VALUE_X, y);
    y += WRAP_STEP * (lines.length - 1);
    next = y + 7;
  }
  let t = y + 10;
  if (t > PAGE_BOTTOM) {
    doc.addPage();
    t = CONTINUED_TOP;
  }
  face(doc, 'bold', 11);
  doc.text('Total recebido', LEFT, t);
  doc.text(columnValue(data.total), VALUE_X, t);

  const nameLines = wrap(doc, data.name, WIDTH);
  let c = Math.max(184, t + 8);
  if (c + LOWER_BLOCK + WRAP_STEP * (nameLines.length - 1) > PAGE_BOTTOM) {
    doc.addPage();
    c = CONTINUED_TOP;
  }
  rule(doc, LEFT, RIGHT, c);
  face(doc, 'normal', 11);
  doc.text('Declaro que recebi a quantia acima discriminada, dando plena, geral e irrevogável', LEFT, c + 10);
  doc.text('quitação dos valores mencionados.', LEFT, c + 17);
  rule(doc, LEFT, RIGHT, c + 24);
  face(doc, 'bold', 11);
  doc.text(`${placeOfIssue(data.company)}, ${formatLongDate(data.receiptDate)}.`, LEFT, c + 34);
  rule(doc, LEFT, RIGHT, c + 54);
  doc.text('Assinatura do(a) empregado(a)', LEFT, c + 62);
  face(doc, 'normal', 11);
  nameLines.forEach((line, i) => doc.text(line, LEFT, c + 70 + WRAP_STEP * i));
  doc.text(`CPF: ${data.cpf}`, LEFT, c + 78 + WRAP_STEP * (nameLines.length - 1));
  return doc;
}
