import { useMemo, useState, type ReactNode } from 'react';
import { Download, FileSpreadsheet } from 'lucide-react';
import { FormField } from '../shared/ui/FormField';
import { PageHeader } from '../shared/ui/PageHeader';
import {
  ALL_EMPLOYEES, ALL_STORES, effectiveFilters, employeeOptions, filterRows, NO_FILTERS, storeOptions, type TransitReportFilters,
} from './reports/filters';
import { generateRechargesPdf, generateRechargesXlsx } from './reports/rechargesDocuments';
import type { PlannedRecharge } from '../shared/domain/records';

export interface TransitReportsPageProps {
  rows: PlannedRecharge[];
}

function ExportButton({ icon, title, count, disabled, onClick }: { icon: ReactNode; title: string; count: number; disabled: boolean; onClick: () => void }) {
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={onClick}
      className="flex items-center gap-4 rounded-2xl border border-slate-200 bg-white p-6 text-left shadow-soft transition hover:-translate-y-0.5 hover:border-slate-300 disabled:cursor-not-allowed disabled:opacity-50 disabled:hover:translate-y-0"
    >
      <span className="grid h-14 w-14 shrink-0 place-items-center rounded-2xl bg-slate-50">{icon}</span>
      <span>
        <span className="block text-lg font-bold text-slate-900">{title}</span>
        <span className="mt-1 block text-sm text-slate-500">Exportar os {count} registros filtrados.</span>
      </span>
    </button>
  );
}

export function TransitReportsPage({ rows }: TransitReportsPageProps) {
  const [chosen, setChosen] = useState<TransitReportFilters>(NO_FILTERS);
  const filters = useMemo(() => effectiveFilters(rows, chosen), [rows, chosen]);
  const stores = useMemo(() => storeOptions(rows), [rows]);
  const names = useMemo(() => employeeOptions(rows, filters.store), [rows, filters.store]);
  const filtered = useMemo(() => filterRows(rows, filters), [rows, filters]);
  const change = (fields: Partial<TransitReportFilters>) => setChosen({ ...filters, ...fields });
  const none = filtered.length === 0;

  return (
    <div className="space-y-6">
      <PageHeader title="Relatórios" sub="Filtre os dados antes de gerar os arquivos" />
      <section className="rounded-2xl border border-slate-200 bg-white p-5 shadow-soft">
        <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-4">
          <FormField label="Loja">
            <select value={filters.store} onChange={(e) => change({ store: e.target.value, employee: ALL_EMPLOYEES })}>
              <option value={ALL_STORES}>{ALL_STORES}</option>
              {stores.map((s) => <option key={s} value={s}>{s}</option>)}
            </select>
          </FormField>
          <FormField label="Funcionário">
            <select value={filters.employee} onChange={(e) => change({ employee: e.target.value })}>
              <option value={ALL_EMPLOYEES}>{ALL_EMPLOYEES}</option>
              {names.map((n) => <option key={n} value={n}>{n}</option>)}
            </select>
          </FormField>
          <FormField label="Data inicial">
            <input type="date" value={filters.start} onChange={(e) => change({ start: e.target.value })} />
          </FormField>
          <FormField label="Data final">
            <input type="date" value={filters.end} min={filters.start || undefined} onChange={(e) => change({ end: e.target.value })} />
          </FormField>
        </div>
        <div className="mt-4 flex flex-wrap items-center justify-between gap-3 text-sm text-slate-600">
          <p role="status"><strong className="text-slate-900">{filtered.length}</strong> registro(s) encontrado(s)</p>
          <button type="button" onClick={() => setChosen(NO_FILTERS)} className="font-semibold text-slate-700 underline-offset-4 hover:underline">
            Limpar filtros
          </button>
        </div>
      </section>
      <div className="grid gap-4 md:grid-cols-2">
        <ExportButton
          icon={<Download size={26} className="text-red-600" />}
          title="Relatório em PDF"
          count={filtered.length}
          disabled={none}
          onClick={() => void generateRechargesPdf(filtered, filters)}
        />
        <ExportButton
          icon={<FileSpreadsheet size={26} className="text-green-600" />}
          title="Planilha Excel"
          count={filtered.length}
          disabled={none}
          onClick={() => void generateRechargesXlsx(filtered)}
        />
      </div>
    </div>
  );
}
