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
/** The lowest baseline of the signer's CPF: the layout's own 184 + 78 mm leave room to 292 on A4. */
const LOWER_BOTTOM = 292;
/** Item lines that go on with the total when the signature needs a page of its own. */
const CARRIED_LINES = 2;

interface Placed {
  y: number;
  newPage: boolean;
}

interface ItemsPlan {
  items: Placed[];
  total: Placed;
  lower: number;
  lowerOnNewPage: boolean;
}

/**
 * Where the item lines, the total and the lower block stand: each item line 7
 * mm under the last line of the one before, the total 10 mm under the last,
 * the lower block at 184 or 8 mm under the total. What passes the page bottom
 * starts a new page; `breakBefore` starts one before that item.
 */
function itemsLayout(labels: string[][], first: number, lowerHeight: number, breakBefore: number | null): ItemsPlan {
  const items: Placed[] = [];
  let next = first;
  let y = first;
  labels.forEach((lines, i) => {
    const newPage = i === breakBefore || next + WRAP_STEP * (lines.length - 1) > PAGE_BOTTOM;
    if (newPage) next = CONTINUED_TOP;
    y = next;
    items.push({ y, newPage });
    y += WRAP_STEP * (lines.length - 1);
    next = y + 7;
  });
  let t = y + 10;
  const totalOnNewPage = t > PAGE_BOTTOM;
  if (totalOnNewPage) t = CONTINUED_TOP;
  // 184 mm is the first page's place for it; on a continued page it follows the total.
  const continued = totalOnNewPage || items.some((item) => item.newPage);
  let lower = continued ? t + 8 : Math.max(184, t + 8);
  const lowerOnNewPage = lower + lowerHeight > LOWER_BOTTOM;
  if (lowerOnNewPage) lower = CONTINUED_TOP;
  return { items, total: { y: t, newPage: totalOnNewPage }, lower, lowerOnNewPage };
}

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
  const labels = data.items.map(([label]) => wrap(doc, label, LABEL_WIDTH));
  const nameLines = wrap(doc, data.name, WIDTH);
  const lowerHeight = LOWER_BLOCK + WRAP_STEP * (nameLines.length - 1);
  // Laid out first, drawn after: when the declaration and signature do not
  // fit under the total, the last lines and the total go on with them, so
  // the signature never stands on a page without the amounts it signs for.
  let plan = itemsLayout(labels, h + 12, lowerHeight, null);
  if (plan.lowerOnNewPage && labels.length > 0) plan = itemsLayout(labels, h + 12, lowerHeight, Math.max(0, labels.length - CARRIED_LINES));

  plan.items.forEach(({ y, newPage }, i) => {
    if (newPage) doc.addPage();
    labels[i].forEach((line, k) => doc.text(line, LEFT, y + WRAP_STEP * k));
    doc.text(data.items[i][1], VALUE_X, y);
  });
  if (plan.total.newPage) doc.addPage();
  face(doc, 'bold', 11);
  doc.text('Total recebido', LEFT, plan.total.y);
  doc.text(columnValue(data.total), VALUE_X, plan.total.y);

  if (plan.lowerOnNewPage) doc.addPage();
  const c = plan.lower;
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
