// The two blank cash-office forms served with the application.
import { CASH_CLOSING_FORM_URL, CASH_WITHDRAWAL_FORM_URL, fileNames } from '../documents/fileNames';

export interface CashOfficeForm {
  title: string;
  overline: string;
  description: string;
  url: string;
  fileName: string;
}

export const CASH_OFFICE_FORMS: CashOfficeForm[] = [
  {
    title: 'Sangrias e Despesas',
    overline: 'Controle diário',
    description: 'Registro de movimentações, responsáveis e conferência dos valores.',
    url: CASH_WITHDRAWAL_FORM_URL,
    fileName: fileNames.cashWithdrawalForm,
  },
  {
    title: 'Fechamento de Caixa',
    overline: 'Conferência geral',
    description: 'Conferência de cartões, vouchers, recebimentos e fechamento final.',
    url: CASH_CLOSING_FORM_URL,
    fileName: fileNames.cashClosingForm,
  },
];

/** The first page alone, without the viewer's tool bars: a thumbnail. */
export const THUMBNAIL_FRAGMENT = '#page=1&toolbar=0&navpanes=0&scrollbar=0';
