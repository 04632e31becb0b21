// The names under which the application offers its documents. The host cleans
// and checks every name again before saving.
import type { IsoDate, IsoMonth } from '../shared/domain/dates';

export const fileNames = {
  hrReportsPdf: (start: IsoDate, end: IsoDate) => `rh-relatorios-${start}-a-${end}.pdf`,
  hrReportsXlsx: (start: IsoDate, end: IsoDate) => `rh-relatorios-${start}-a-${end}.xlsx`,
  monthlyHrPdf: (month: IsoMonth) => `relatorio-rh-${month}.pdf`,
  monthlyHrXlsx: (month: IsoMonth) => `relatorio-rh-${month}.xlsx`,
  accountingHrPdf: (month: IsoMonth) => `contabilidade-rh-${month}.pdf`,
  rechargesPdf: () => 'relatorio-recargas-filtrado.pdf',
  rechargesXlsx: () => 'relatorio-recargas-filtrado.xlsx',
  taxGuidesXlsx: (month: IsoMonth) => `impostos-${month}.xlsx`,
  bonusPdf: (month: IsoMonth) => `bonificacao-${month}.pdf`,
  bonusXlsx: (month: IsoMonth) => `bonificacao-${month}.xlsx`,
  financialPdf: (month: IsoMonth) => `financeiro-${month}.pdf`,
  financialXlsx: (month: IsoMonth) => `financeiro-${month}.xlsx`,
  cashWithdrawalForm: 'SANGRIA E DESPESA.pdf',
  cashClosingForm: 'FECHAMENTO_GERAL_CAIXA_PRETO_BRANCO.pdf',
  previewedDocument: 'documento.pdf',
} as const;

/** The blank cash-office forms as they are served. */
export const CASH_WITHDRAWAL_FORM_URL = '/sangria-e-despesa.pdf';
export const CASH_CLOSING_FORM_URL = '/fechamento-geral-caixa.pdf';
