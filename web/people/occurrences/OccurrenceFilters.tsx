import { FileDown, FileSpreadsheet } from 'lucide-react';
import { FormField } from '../../shared/ui/FormField';
import type { OccurrenceReportKind } from './monthlyDocuments';
import { CONTROL } from './controlClass';
import { isValidMonth } from '../../shared/domain/dates';

export interface OccurrenceFiltersProps {
  kind: OccurrenceReportKind;
  setKind: (kind: OccurrenceReportKind) => void;
  month: string;
  setMonth: (month: string) => void;
  store: string;
  setStore: (store: string) => void;
  stores: string[];
  onPdf: () => void;
  onXlsx: () => void;
}

export function OccurrenceFilters({ kind, setKind, month, setMonth, store, setStore, stores, onPdf, onXlsx }: OccurrenceFiltersProps) {
  return (
    // Below 1280 px the buttons take a row of their own, so the month field keeps room for "Dezembro de 2026".
    <section className="grid gap-4 rounded-2xl border border-slate-200 bg-white p-5 shadow-soft md:grid-cols-3 md:items-end xl:grid-cols-[repeat(3,minmax(0,1fr))_auto] dark:border-slate-700 dark:bg-slate-900">
      <FormField label="Tipo de relatório">
        <select className={CONTROL} value={kind} onChange={(e) => setKind(e.target.value as OccurrenceReportKind)}>
          <option value="resumo">Resumo mensal</option>
          <option value="contabilidade">Contabilidade</option>
        </select>
      </FormField>
      <FormField label="Mês">
        {/* An emptied month field keeps the month shown so far. */}
        <input className={CONTROL} type="month" value={month} onChange={(e) => isValidMonth(e.target.value) && setMonth(e.target.value)} />
      </FormField>
      <FormField label="Loja">
        <select className={CONTROL} value={store} onChange={(e) => setStore(e.target.value)}>
          {stores.map((s) => (
            <option key={s} value={s}>{s}</option>
          ))}
        </select>
      </FormField>
      <div className="flex flex-wrap gap-2 md:col-span-3 md:justify-end xl:col-span-1">
        <button type="button" onClick={onPdf} className="inline-flex items-center gap-2 rounded-xl bg-forest-900 px-4 py-3 text-sm font-semibold text-white hover:bg-forest-800">
          <FileDown size={16} /> Gerar PDF
        </button>
        <button type="button" onClick={onXlsx} className="inline-flex items-center gap-2 rounded-xl border border-slate-200 bg-white px-4 py-3 text-sm font-semibold text-slate-700 hover:bg-slate-50 dark:border-slate-700 dark:bg-slate-800 dark:text-slate-100">
          <FileSpreadsheet size={16} /> Gerar Excel
        </button>
      </div>
    </section>
  );
}
