import { useEffect, useMemo, useState } from 'react';
import { FileSpreadsheet, FileText } from 'lucide-react';
import { todayIso, type IsoMonth } from '../shared/domain/dates';
import { formatCurrency } from '../shared/domain/format';
import { fileNames } from '../documents/fileNames';
import { CheckDropdown, FigureCard, MonthHeader, StoreBlock } from './controls';
import { monthTotals } from './dashboard';
import { drawFinancialPdf, fillFinancialWorkbook } from './documents';
import { buildAndSavePdf, buildAndSaveWorkbook } from './saving';
import type { PaymentType } from './payroll';
import { REPORT_TYPES, reconcileStoreChoice, reportFigures, reportStores, storeTitle } from './reports';
import type { Employee, FinancialEntry } from '../shared/domain/records';
import type { Setter } from '../shared/module';

export interface FinancialReportsPageProps {
  employees: Employee[];
  entries: FinancialEntry[];
  period: IsoMonth;
  setPeriod: Setter<IsoMonth>;
}

const ALL_TYPES = REPORT_TYPES.map((t) => t.key);

export function FinancialReportsPage({ employees, entries, period, setPeriod }: FinancialReportsPageProps) {
  const stores = useMemo(() => reportStores(employees), [employees]);
  const storesKey = stores.join('\n');
  const [chosenStores, setChosenStores] = useState<string[]>(stores);
  const [types, setTypes] = useState<PaymentType[]>(ALL_TYPES);
  // A new set of stores (another month, other filters) keeps what still exists, or chooses all again.
  useEffect(() => {
    setChosenStores((chosen) => reconcileStoreChoice(chosen, stores));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [storesKey]);

  const { groups, cardEntries } = useMemo(
    () => reportFigures(employees, entries, period, chosenStores, types),
    [employees, entries, period, chosenStores, types],
  );
  const totals = monthTotals(cardEntries, todayIso());
  const grandTotal = groups.reduce((sum, g) => sum + g.total, 0);
  const allStores = stores.every((s) => chosenStores.includes(s));

  const pdf = () => buildAndSavePdf(fileNames.financialPdf(period), (kit) => drawFinancialPdf(kit, period, types, groups, new Date()));
  const xlsx = () => buildAndSaveWorkbook(fileNames.financialXlsx(period), (workbook) => fillFinancialWorkbook(workbook, period, groups));
  const big = 'flex flex-1 items-center gap-4 rounded-2xl border border-slate-200 bg-white p-5 text-left shadow-soft transition hover:-translate-y-0.5 hover:border-slate-300';

  return (
    <div className="space-y-6">
      <MonthHeader title="Relatórios Financeiros" sub="Folha, adiantamentos e saídas de caixa por mês" period={period} setPeriod={setPeriod} />
      <div className="flex flex-wrap gap-3">
        <CheckDropdown
          label="Lojas"
          summary={allStores ? 'Todas' : `${chosenStores.length} selecionada(s)`}
          options={stores.map((s) => ({ key: s, label: storeTitle(s) }))}
          chosen={chosenStores}
          setChosen={setChosenStores}
          allLabel="Todas as lojas"
        />
        <CheckDropdown
          label="Tipos"
          summary={types.length === ALL_TYPES.length ? 'Todos' : `${types.length} selecionado(s)`}
          options={REPORT_TYPES.map((t) => ({ key: t.key, label: t.label }))}
          chosen={types}
          setChosen={(keys) => setTypes(keys as PaymentType[])}
          allLabel="Todos os tipos"
        />
      </div>
      <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-4">
        <FigureCard title="Pagamento de salário" value={formatCurrency(totals.salary)} tone="text-blue-600" />
        <FigureCard title="Pagamento de adiantamento" value={formatCurrency(totals.advance)} tone="text-violet-600" />
        <FigureCard title="Total pago" value={formatCurrency(totals.paid)} tone="text-green-600" />
        <FigureCard title="Pendente" value={formatCurrency(totals.pending)} tone="text-orange-600" />
      </div>
      <div className="flex flex-col gap-4 md:flex-row">
        <button type="button" className={big} onClick={() => void pdf()}>
          <span className="grid h-12 w-12 shrink-0 place-items-center rounded-xl bg-red-50 text-red-600"><FileText size={22} /></span>
          <span>
            <span className="block font-bold text-slate-900">Gerar relatório em PDF</span>
            <span className="block text-sm text-slate-500">Resumo pronto para impressão e envio ao financeiro.</span>
          </span>
        </button>
        <button type="button" className={big} onClick={() => void xlsx()}>
          <span className="grid h-12 w-12 shrink-0 place-items-center rounded-xl bg-green-50 text-green-600"><FileSpreadsheet size={22} /></span>
          <span>
            <span className="block font-bold text-slate-900">Gerar planilha Excel</span>
            <span className="block text-sm text-slate-500">Dados mensais completos para conferência e análise.</span>
          </span>
        </button>
      </div>
      {groups.map((group) => (
        <StoreBlock
          key={group.store}
          store={storeTitle(group.store)}
          head={['NOME', 'FUNÇÃO', 'VALOR']}
          widths={['w-[45%]', 'w-[35%]', 'w-[20%]']}
          empty={group.rows.length === 0 ? 'Nenhum valor cadastrado para os filtros escolhidos.' : undefined}
          footer={
            <>
              <td className="px-4 py-3" colSpan={2}>TOTAL</td>
              <td className="px-4 py-3 text-right">{formatCurrency(group.total)}</td>
            </>
          }
        >
          {group.rows.map((row) => (
            <tr key={row.employee.id}>
              <td className="px-4 py-3 font-semibold uppercase text-slate-900">{row.employee.employee}</td>
              <td className="px-4 py-3 uppercase text-slate-700">{row.employee.role}</td>
              <td className="px-4 py-3 text-right font-semibold text-slate-900">{formatCurrency(row.value)}</td>
            </tr>
          ))}
        </StoreBlock>
      ))}
      <div className="flex items-center justify-between rounded-2xl bg-slate-900 px-5 py-4 font-bold text-white">
        <span>TOTAL GERAL</span>
        <span>{formatCurrency(grandTotal)}</span>
      </div>
    </div>
  );
}
