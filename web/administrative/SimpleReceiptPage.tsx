import { FileDown } from 'lucide-react';
import { type CompanyCnpjs, type Employee } from '../shared/domain/records';
import { maskMoney } from '../shared/domain/format';
import { FormField } from '../shared/ui/FormField';
import { CompanySelect } from './CompanySelect';
import { PersonFields } from './PersonFields';
import type { AdministrativeState, Patch } from './pageState';
import { AiTextField } from './AiTextField';
import { DocumentCard, GenerateBar, PRIMARY_BUTTON, Step } from './ui';
import { useSelectOnFocus } from '../shared/ui/selectOnFocus';

export interface SimpleReceiptPageProps {
  state: AdministrativeState;
  patch: Patch;
  people: Employee[];
  companies: string[];
  companyCnpjs: CompanyCnpjs;
  improve: () => void;
  generate: () => void;
}

/** "Recibo". */
export function SimpleReceiptPage({ state, patch, people, companies, companyCnpjs, improve, generate }: SimpleReceiptPageProps) {
  const moneyFocus = useSelectOnFocus();
  const { receipt, simple } = state;
  return (
    <DocumentCard title="Recibo simples" sub="Informe recebedor, pagamento e referência.">
      <PersonFields value={receipt} change={(fields) => patch('receipt', fields)} people={people} />
      <Step title="2. Documento" sub="Defina a empresa e a data do recibo.">
        <div className="grid gap-4 md:grid-cols-2">
          <CompanySelect companies={companies} companyCnpjs={companyCnpjs} value={receipt.company} onChange={(company) => patch('receipt', { company })} />
          <FormField label="Data do recibo">
            <input type="date" value={receipt.receiptDate} onChange={(e) => patch('receipt', { receiptDate: e.target.value })} />
          </FormField>
        </div>
      </Step>
      <Step title="3. Pagamento" sub="Informe o valor e o motivo do pagamento.">
        <div className="md:w-1/3">
          <FormField label="Valor">
            <input {...moneyFocus} inputMode="numeric" placeholder="0,00" value={simple.amountText} onChange={(e) => patch('simple', { amountText: maskMoney(e.target.value) })} />
          </FormField>
        </div>
        <AiTextField
          label="Referente a"
          value={simple.reference}
          placeholder="Ex.: vale, prestação de serviço ou reembolso"
          onChange={(reference) => patch('simple', { reference })}
          action="Melhorar com IA"
          busyAction="Melhorando..."
          busy={simple.improving}
          onAction={improve}
          hint="A IA transforma a descrição em uma referência mais natural para o recibo."
        />
      </Step>
      <GenerateBar>
        <button type="button" className={PRIMARY_BUTTON} onClick={generate}>
          <FileDown size={16} /> Gerar recibo em PDF
        </button>
      </GenerateBar>
    </DocumentCard>
  );
}
