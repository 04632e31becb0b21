import { FileDown } from 'lucide-react';
import { type CompanyCnpjs, type Employee } from '../shared/domain/records';
import { formatCurrency, maskMoney } from '../shared/domain/format';
import { FormField } from '../shared/ui/FormField';
import { CompanySelect } from './CompanySelect';
import { PersonFields } from './PersonFields';
import { ReceiptLinesBox } from './ReceiptLinesBox';
import type { AdministrativeState, Patch } from './pageState';
import { monthDefaults, printedReais, receiptTotals, type DayCountMode, type ReceiptLine } from './receipt';
import { receiptFigures } from './documents';
import { DocumentCard, GenerateBar, Hint, PRIMARY_BUTTON, Segmented, Step } from './ui';
import { useSelectOnFocus } from '../shared/ui/selectOnFocus';

export interface PayReceiptPageProps {
  state: AdministrativeState;
  patch: Patch;
  people: Employee[];
  companies: string[];
  companyCnpjs: CompanyCnpjs;
  generate: () => void;
}

const money = (cents: number) => formatCurrency(printedReais(cents));
const days = (n: number) => new Intl.NumberFormat('pt-BR', { maximumFractionDigits: 20 }).format(n);

/** "Salário" and "Adiantamento". */
export function PayReceiptPage({ state, patch, people, companies, companyCnpjs, generate }: PayReceiptPageProps) {
  const moneyFocus = useSelectOnFocus();
  const { receipt, pay, kind } = state;
  const salary = kind === 'salary';
  const t = receiptTotals(receiptFigures(state));
  const setPay = (fields: Partial<AdministrativeState['pay']>) => patch('pay', fields);
  const setLines = (key: 'additions' | 'discounts') => (update: (lines: ReceiptLine[]) => ReceiptLine[]) =>
    patch('pay', (current) => ({ [key]: update(current[key]) }));
  const changeMonth = (month: string) => setPay({ month, ...(monthDefaults(month) ?? {}) });

  return (
    <DocumentCard
      title={salary ? 'Recibo de Salário' : 'Recibo de Adiantamento'}
      sub={salary ? 'Informe o período, confira o cálculo e gere o documento.' : 'Preencha os dados do adiantamento e gere o documento.'}
    >
      <PersonFields value={receipt} change={(fields) => patch('receipt', fields)} people={people} />
      <Step title="2. Documento e período" sub="Defina a empresa, a competência e as datas do recibo.">
        <div className="grid gap-4 md:grid-cols-3">
          <CompanySelect companies={companies} companyCnpjs={companyCnpjs} value={receipt.company} onChange={(company) => patch('receipt', { company })} />
          <FormField label="Competência">
            <input type="month" value={pay.month} onChange={(e) => changeMonth(e.target.value)} />
          </FormField>
          <FormField label="Data do recibo">
            <input type="date" value={receipt.receiptDate} onChange={(e) => patch('receipt', { receiptDate: e.target.value })} />
          </FormField>
        </div>
        {salary ? (
          <>
            <div className="grid gap-4 md:grid-cols-2">
              <FormField label="Início do período trabalhado">
                <input type="date" value={pay.periodStart} max={pay.periodEnd || undefined} onChange={(e) => setPay({ periodStart: e.target.value })} />
              </FormField>
              <FormField label="Fim do período trabalhado">
                <input type="date" value={pay.periodEnd} min={pay.periodStart || undefined} onChange={(e) => setPay({ periodEnd: e.target.value })} />
              </FormField>
            </div>
            <div className="rounded-2xl border border-slate-200 bg-slate-50 p-4" role="group" aria-label="Como calcular os dias">
              <h4 className="text-sm font-bold text-slate-800">Como calcular os dias</h4>
              <div className="mt-3 flex flex-wrap items-end gap-4">
                <Segmented<DayCountMode>
                  label="Forma de contar os dias"
                  value={pay.dayMode}
                  onChange={(dayMode) => setPay({ dayMode })}
                  options={[['worked', 'Dias trabalhados'], ['missing', 'Dias faltantes']]}
                />
                <div className="w-40">
                  <FormField label="Quantidade de dias">
                    <input type="number" min={0} max={30} step={1} value={pay.dayCount} onChange={(e) => setPay({ dayCount: e.target.value })} />
                  </FormField>
                </div>
              </div>
              <p className="mt-3 text-sm text-slate-600">
                {pay.dayMode === 'worked'
                  ? `Serão contabilizados ${days(t.typedDays)} dias no recibo.`
                  : `Serão removidos ${days(t.typedDays)} dias do salário mensal de 30 dias.`}
                {` O período selecionado possui ${t.periodDays} dia(s) considerados para referência.`}
              </p>
            </div>
          </>
        ) : null}
      </Step>
      <Step title="3. Valores" sub={salary ? 'Informe o salário e confira o cálculo automático.' : 'Informe o valor do adiantamento.'}>
        {salary ? (
          <>
            <div className="md:w-1/2">
              <FormField label="Salário bruto mensal">
                <input {...moneyFocus} inputMode="numeric" placeholder="0,00" value={pay.grossText} onChange={(e) => setPay({ grossText: maskMoney(e.target.value) })} />
              </FormField>
            </div>
            <div className="administrative-salary-summary grid gap-4 rounded-2xl border border-blue-200 bg-blue-50 p-4 sm:grid-cols-3">
              <Figure label="Dias pagos" value={`${days(t.paidDays)} dias`} note={pay.dayMode === 'worked' ? `${days(t.typedDays)} trabalhados` : `${days(t.typedDays)} faltantes removidos`} />
              <Figure label="Valor por dia" value={money(t.gross / 30)} />
              <Figure label="Salário proporcional" value={money(t.proportional)} />
              <p className="text-xs text-blue-800 sm:col-span-3">
                Cálculo: salário bruto ÷ 30 × {days(t.paidDays)} dias pagos. Um mês completo considera no máximo 30 dias.
              </p>
            </div>
            <ReceiptLinesBox
              title="Valores adicionais"
              sub="Inclua um valor fixo ou uma porcentagem sobre o salário proporcional."
              addLabel="Incluir valor"
              namePlaceholder="Nome do valor adicional"
              emptyText="Nenhum valor adicional incluído."
              lines={pay.additions}
              setLines={setLines('additions')}
            />
            <ReceiptLinesBox
              title="Descontos"
              sub="Informe um valor fixo ou uma porcentagem sobre o salário bruto."
              addLabel="Incluir desconto"
              namePlaceholder="Nome do desconto"
              emptyText="Nenhum desconto incluído."
              lines={pay.discounts}
              setLines={setLines('discounts')}
            >
              <div className="mt-4 md:w-1/2">
                <FormField label="Adiantamento já pago">
                  <input {...moneyFocus} inputMode="numeric" placeholder="R$ 0,00" value={pay.advanceText} onChange={(e) => setPay({ advanceText: maskMoney(e.target.value) })} />
                </FormField>
                <Hint>Será descontado do salário e só aparecerá no recibo quando houver valor.</Hint>
              </div>
            </ReceiptLinesBox>
            <div className="flex flex-wrap items-center justify-between gap-3 rounded-2xl border border-slate-200 bg-white p-4">
              <div>
                <p className="text-sm font-semibold text-slate-600">Valor líquido do recibo</p>
                <p className="text-xs text-slate-500">
                  Adicionais: {money(t.additionsTotal)} · Descontos: {money(t.discountsTotal)}
                </p>
              </div>
              <p className="text-2xl font-bold text-slate-900" aria-label="Valor líquido do recibo">{money(t.net)}</p>
            </div>
          </>
        ) : (
          <div className="md:w-1/2">
            <FormField label="Valor do adiantamento">
              <input {...moneyFocus} inputMode="numeric" placeholder="R$ 0,00" value={pay.advanceText} onChange={(e) => setPay({ advanceText: maskMoney(e.target.value) })} />
            </FormField>
          </div>
        )}
      </Step>
      <GenerateBar>
        <button type="button" className={PRIMARY_BUTTON} onClick={generate}>
          <FileDown size={16} /> {salary ? 'Gerar recibo de salário' : 'Gerar recibo de adiantamento'}
        </button>
      </GenerateBar>
    </DocumentCard>
  );
}

function Figure({ label, value, note }: { label: string; value: string; note?: string }) {
  return (
    <div>
      <p className="text-xs font-semibold uppercase tracking-wide text-blue-700">{label}</p>
      <p className="mt-1 text-lg font-bold text-slate-900">{value}</p>
      {note ? <p className="text-xs text-blue-700">{note}</p> : null}
    </div>
  );
}
