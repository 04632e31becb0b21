// The administrative module's document pages. One component behind all five,
// so its state survives moving among them.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { PageHeader } from '../shared/ui/PageHeader';
import { showToast } from '../shared/ui/toast';
import { DESCRIPTION_TOO_SHORT, IMPROVE_TOO_SHORT, IMPROVED, REASON_CREATED, improveText, suggestWarningReason, type AiOutcome } from './aiText';
import { CashOfficePage } from './CashOfficePage';
import { EMPLOYER, generatePayReceipt, generateSimpleReceipt, generateWarningLetter, isPlaceholderCnpj } from './documents';
import { initialAdministrativeState, type AdministrativeState, type FormPreview, type Patch } from './pageState';
import { resolvePerson, selectablePeople } from './person';
import { PayReceiptPage } from './PayReceiptPage';
import { payrollPrefill } from './receipt';
import { SimpleReceiptPage } from './SimpleReceiptPage';
import { WarningLetterPage } from './WarningLetterPage';
import type { CompanyCnpjs, Employee, FinancialEntry } from '../shared/domain/records';

export interface AdministrativeDocumentsPageProps {
  page: string;
  employees: Employee[];
  companies: string[];
  companyCnpjs: CompanyCnpjs;
  financialEntries: FinancialEntry[];
}

export function AdministrativeDocumentsPage({ page, employees, companies, companyCnpjs, financialEntries }: AdministrativeDocumentsPageProps) {
  const [state, setState] = useState<AdministrativeState>(() => ({
    ...initialAdministrativeState(),
    kind: page === 'Adiantamento' ? 'advance' : 'salary',
  }));
  const patch = useCallback<Patch>((part, change) => {
    setState((current) => {
      const fields = typeof change === 'function' ? change(current[part]) : change;
      return { ...current, [part]: { ...current[part], ...fields } };
    });
  }, []);
  const people = useMemo(() => selectablePeople(employees), [employees]);
  const sources = { employees, companyCnpjs };

  // The receipt kind follows the page; the rest of the state stays.
  useEffect(() => {
    if (page === 'Salário' || page === 'Adiantamento') {
      const kind = page === 'Salário' ? 'salary' : 'advance';
      setState((current) => (current.kind === kind ? current : { ...current, kind }));
    }
  }, [page]);

  const { kind } = state;
  const receiptEmployee = state.receipt.employeeId;
  const month = state.pay.month;
  useEffect(() => {
    const prefill = payrollPrefill(financialEntries, receiptEmployee, month, kind);
    if (prefill) patch('pay', prefill);
  }, [financialEntries, receiptEmployee, month, kind, patch]);

  const runAi = async (
    call: Promise<AiOutcome> | null,
    tooShort: string,
    flag: (busy: boolean) => void,
    done: (text: string) => void,
    toast: string,
  ) => {
    if (!call) {
      window.alert(tooShort);
      return;
    }
    flag(true);
    try {
      const outcome = await call;
      if (outcome.ok) {
        done(outcome.text);
        showToast(toast);
      } else {
        window.alert(outcome.message);
      }
    } finally {
      flag(false);
    }
  };

  const warningPerson = resolvePerson(state.warning, employees);
  const setPreview = (preview: FormPreview | null) => setState((current) => ({ ...current, preview }));

  let content;
  switch (page) {
    case 'Frente de Caixa':
      return <CashOfficePage preview={state.preview} setPreview={setPreview} />;
    case 'Recibo':
      content = (
        <SimpleReceiptPage
          state={state} patch={patch} people={people} companies={companies} companyCnpjs={companyCnpjs}
          generate={() => void generateSimpleReceipt(state, sources)}
          improve={() =>
            void runAi(
              improveText(state.simple.reference, 'receipt_reference'), IMPROVE_TOO_SHORT,
              (improving) => patch('simple', { improving }),
              (reference) => patch('simple', { reference }), IMPROVED,
            )
          }
        />
      );
      break;
    case 'Advertência':
      content = (
        <WarningLetterPage
          state={state} patch={patch} people={people} person={warningPerson}
          placeholderCnpj={isPlaceholderCnpj(EMPLOYER.cnpj) ? EMPLOYER.cnpj : null}
          generate={() => void generateWarningLetter(state, sources)}
          createReason={() =>
            void runAi(
              suggestWarningReason(state.warning.description, warningPerson?.gender), DESCRIPTION_TOO_SHORT,
              (creating) => patch('warning', { creating }),
              (reason) => patch('warning', { reason }), REASON_CREATED,
            )
          }
          improveReason={() =>
            void runAi(
              improveText(state.warning.reason, 'warning_reason'), IMPROVE_TOO_SHORT,
              (improving) => patch('warning', { improving }),
              (reason) => patch('warning', { reason }), IMPROVED,
            )
          }
        />
      );
      break;
    default:
      content = (
        <PayReceiptPage
          state={state} patch={patch} people={people} companies={companies} companyCnpjs={companyCnpjs}
          generate={() => void generatePayReceipt(state, sources)}
        />
      );
  }
  return (
    <div>
      <PageHeader title="Administrativo" sub="Gere documentos padronizados usando os dados dos funcionários." />
      {content}
    </div>
  );
}
