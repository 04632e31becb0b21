// From the page state to a finished document: checks, the data each layout
// draws, and the file name. The checks answer the alert text, or the document.
import type { CompanyCnpjs, Employee } from '../shared/domain/records';
import { parseMoney, toCents } from '../shared/domain/format';
import { savePdf } from '../documents/save';
import { showToast } from '../shared/ui/toast';
import { cnpjLine, documentFileName } from './documentText';
import { resolvePerson } from './person';
import type { AdministrativeState } from './pageState';
import { PERIOD_INVALID, RECEIPT_INCOMPLETE, receiptItems, receiptTotals, wholeCents, type ReceiptFigures } from './receipt';
import { buildPayReceipt, type PayReceiptData } from './payReceiptPdf';
import { buildSimpleReceipt, type SimpleReceiptData } from './simpleReceiptPdf';
import { buildWarningLetter, type WarningLetterData } from './warningLetterPdf';
import { normalizeWarningReason, offenceDates, WARNING_INCOMPLETE } from './warning';
import type { PdfDocument } from '../documents/pdfKit';

export interface DocumentSources {
  employees: Employee[];
  companyCnpjs: CompanyCnpjs;
}

export interface Employer {
  name: string;
  cnpj: string;
}

/** The employer company that issues every warning letter (build settings). */
export const EMPLOYER: Employer = { name: __EMPLOYER_NAME__, cnpj: __EMPLOYER_CNPJ__ };

/** Built without EMPLOYER_CNPJ: the letters' CNPJ is a placeholder, no company's. */
export const isPlaceholderCnpj = (cnpj: string) => cnpj === __PLACEHOLDER_EMPLOYER_CNPJ__;

export const PLACEHOLDER_CNPJ_NOTICE = 'CNPJ do empregador não configurado nesta versão: a advertência sairá com o CNPJ provisório';

type Checked<T> = { problem: string } | { data: T; fileName: string };

export function receiptFigures(state: AdministrativeState): ReceiptFigures {
  return { kind: state.kind, ...state.pay };
}

export function checkPayReceipt(state: AdministrativeState, sources: DocumentSources): Checked<PayReceiptData> {
  const { receipt, pay, kind } = state;
  const person = resolvePerson(receipt, sources.employees);
  const figures = receiptFigures(state);
  const totals = receiptTotals(figures);
  if (!person || !person.cpf || !receipt.company || !receipt.receiptDate || !pay.month || wholeCents(totals.total) === 0) {
    return { problem: RECEIPT_INCOMPLETE };
  }
  if (kind === 'salary' && (!pay.periodStart || !pay.periodEnd || totals.periodDays < 1)) return { problem: PERIOD_INVALID };
  return {
    fileName: documentFileName(kind === 'salary' ? 'Salário' : 'Adiantamento', person.employee, receipt.receiptDate),
    data: {
      kind,
      company: receipt.company,
      cnpj: cnpjLine(sources.companyCnpjs, receipt.company),
      name: person.employee,
      cpf: person.cpf,
      total: totals.total,
      items: receiptItems(figures, totals),
      month: pay.month,
      periodStart: pay.periodStart,
      periodEnd: pay.periodEnd,
      receiptDate: receipt.receiptDate,
    },
  };
}

export const SIMPLE_INCOMPLETE = 'Preencha nome, CPF, loja, data, valor e a referência do recibo.';

export function checkSimpleReceipt(state: AdministrativeState, sources: DocumentSources): Checked<SimpleReceiptData> {
  const { receipt, simple } = state;
  const person = resolvePerson(receipt, sources.employees);
  const amount = toCents(parseMoney(simple.amountText)) / 100;
  const reference = simple.reference.trim();
  if (!person || !person.cpf || !receipt.company || !receipt.receiptDate || amount <= 0 || !reference) return { problem: SIMPLE_INCOMPLETE };
  return {
    fileName: documentFileName('Recibo', person.employee, receipt.receiptDate),
    data: {
      company: receipt.company,
      cnpj: cnpjLine(sources.companyCnpjs, receipt.company),
      name: person.employee,
      cpf: person.cpf,
      amount,
      reference,
      receiptDate: receipt.receiptDate,
    },
  };
}

export function checkWarningLetter(state: AdministrativeState, sources: DocumentSources, employer: Employer = EMPLOYER): Checked<WarningLetterData> {
  const { warning } = state;
  const person = resolvePerson(warning, sources.employees);
  const dates = offenceDates(warning.offenceDates);
  if (!person || !person.cpf || !person.gender || !warning.issueDate || dates.length === 0 || !warning.reason.trim()) {
    return { problem: WARNING_INCOMPLETE };
  }
  return {
    fileName: documentFileName('Advertência', person.employee, warning.issueDate),
    data: {
      employerName: employer.name,
      employerCnpj: employer.cnpj,
      name: person.employee,
      cpf: person.cpf,
      gender: person.gender,
      offenceDates: dates,
      normalizedReason: normalizeWarningReason(warning.reason, person.gender),
      issueDate: warning.issueDate,
    },
  };
}

/**
 * Checks, builds and hands the PDF to the save wrapper; the toast follows at
 * once, while the desktop's save dialog may still be open.
 */
export async function produce<T>(checked: Checked<T>, build: (data: T) => Promise<PdfDocument>, toast: string): Promise<void> {
  if ('problem' in checked) {
    window.alert(checked.problem);
    return;
  }
  let doc: PdfDocument;
  try {
    doc = await build(checked.data);
  } catch {
    window.alert('Não foi possível gerar o documento. Tente novamente.');
    return;
  }
  savePdf(doc, checked.fileName);
  showToast(toast);
}

export const generatePayReceipt = (state: AdministrativeState, sources: DocumentSources) =>
  produce(checkPayReceipt(state, sources), buildPayReceipt, 'Recibo gerado com sucesso');
export const generateSimpleReceipt = (state: AdministrativeState, sources: DocumentSources) =>
  produce(checkSimpleReceipt(state, sources), buildSimpleReceipt, 'Recibo gerado com sucesso');
export const generateWarningLetter = (state: AdministrativeState, sources: DocumentSources) =>
  produce(checkWarningLetter(state, sources), buildWarningLetter, 'Advertência gerada com sucesso');
