// The salary and advance receipts: one A4 page. Every block below the logo
// has two heights, the first when the logo was drawn, the second without it.
import { formatDateBR, type IsoDate, type IsoMonth } from '../app/dates';
import { amountFigureAndWords } from '../documents/amountInWords';
import { loadPdfKit, type PdfDocument } from '../documents/pdfKit';
import { formatLongDate, placeOfIssue } from './documentText';
import { companyHeading, face, headLogo, paragraph, rule } from './pdfLayout';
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

export async function buildPayReceipt(data: PayReceiptData): Promise<PdfDocument> {
  const kit = await loadPdfKit();
  const doc = kit.createPdf('portrait');
  const logo = await headLogo(doc, data.company);
  const at = (withLogo: number, without: number) => (logo ? withLogo : without);

  companyHeading(doc, data.company, data.cnpj, at(45, 22), at(53, 30));
  rule(doc, LEFT, RIGHT, at(61, 40));

  face(doc, 'bold', 16);
  doc.text(data.kind === 'salary' ? 'RECIBO DE PAGAMENTO' : 'RECIBO DE ADIANTAMENTO', LEFT, at(74, 55));

  face(doc, 'normal', 11);
  doc.text(`Empregado(a): ${data.name}`, LEFT, at(87, 68));
  doc.text(`CPF: ${data.cpf}`, LEFT, at(95, 76));

  const { figure, words } = amountFigureAndWords(printedReais(data.total));
  const p1 = at(108, 89);
  const lines1 = paragraph(doc, `Recebi da empresa ${data.company.toUpperCase()} a importância de ${figure} (${words}),`, LEFT, p1, WIDTH, 1.35);
  const [year] = data.month.split('-');
  const reference =
    data.kind === 'salary'
      ? `referente ao pagamento de salário do período de ${formatDateBR(data.periodStart)} até ${formatDateBR(data.periodEnd)}.`
      : `referente ao adiantamento salarial da competência ${monthDigits(data.month)}/${year}.`;
  const p2 = p1 + LINE * lines1 + 3;
  const lines2 = paragraph(doc, reference, LEFT, p2, WIDTH, 1.35);

  const r = p2 + LINE * lines2 + 8;
  rule(doc, LEFT, RIGHT, r);
  const h = r + 12;
  face(doc, 'bold', 11);
  doc.text('Descrição', LEFT, h);
  doc.text('Valor (R$)', VALUE_X, h);

  face(doc, 'normal', 11);
  let y = h + 12;
  data.items.forEach(([label, value], i) => {
    y = h + 12 + 7 * i;
    doc.text(label, LEFT, y);
    doc.text(value, VALUE_X, y);
  });
  const t = y + 10;
  face(doc, 'bold', 11);
  doc.text('Total recebido', LEFT, t);
  doc.text(columnValue(data.total), VALUE_X, t);

  const c = Math.max(184, t + 8);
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
  doc.text(data.name, LEFT, c + 70);
  doc.text(`CPF: ${data.cpf}`, LEFT, c + 78);
  return doc;
}
