import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { FileDown, FileSpreadsheet } from 'lucide-react';
import { currentMonth, firstDayOfMonth, isIsoDate, lastDayOfMonth, todayIso } from '../shared/domain/dates';
import { FormField } from '../shared/ui/FormField';
import { PageHeader } from '../shared/ui/PageHeader';
import { ChecklistDropdown } from '../shared/ui/ChecklistDropdown';
import { generateHrReportsPdf, generateHrReportsXlsx } from './hrReports/hrReportsDocuments';
import { HrReportSectionCard } from './hrReports/HrReportSectionCard';
import {
  buildSections, formatRange, listedChoice, REPORT_TYPES, storeLabel, storeList, storeName, toggleChoice, type HrReportType,
} from './hrReports/sections';
import type { Employee, Occurrence } from '../shared/domain/records';

export interface HrReportsPageProps {
  employees: Employee[];
  occurrences: Occurrence[];
}

const CONTROL = 'h-[42px]';

/** The caption above a drop-down list; not a <label>, which would pass every click inside to the button. */
function Caption({ text, children }: { text: string; children: ReactNode }) {
  return (
    <div>
      <span className="block text-sm font-semibold text-slate-600">{text}</span>
      <div className="mt-1.5">{children}</div>
    </div>
  );
}

export function HrReportsPage({ employees, occurrences }: HrReportsPageProps) {
  const [types, setTypes] = useState<HrReportType[]>(['Completo']);
  const [start, setStart] = useState(() => firstDayOfMonth(currentMonth()));
  const [end, setEnd] = useState(() => lastDayOfMonth(currentMonth()));
  // null until the store list is first known; then every store, once.
  const [chosenStores, setChosenStores] = useState<string[] | null>(null);

  const stores = useMemo(() => storeList(employees), [employees]);
  useEffect(() => {
    if (chosenStores === null && stores.length > 0) setChosenStores(stores);
  }, [chosenStores, stores]);
  // Stores that left the list (another filter in the top bar) neither filter nor print.
  const listedStores = useMemo(() => listedChoice(chosenStores ?? [], stores), [chosenStores, stores]);

  const today = todayIso();
  const sections = useMemo(
    () => buildSections({ employees, occurrences, range: { start, end }, stores: listedStores, types, today }),
    [employees, occurrences, start, end, listedStores, types, today],
  );
  const range = formatRange(start, end);
  const documentInput = () => ({ start, end, storeLabel: storeLabel(listedStores, stores), sections });
  const allTypes = types.length === REPORT_TYPES.length;
  const allStores = listedStores.length === stores.length;
  const noType = types.length === 0;

  return (
    <div className="space-y-6">
      <PageHeader title="Relatórios de Recursos Humanos" sub="Selecione um ou mais relatórios e lojas para visualizar e exportar." />
      <section className="grid gap-4 rounded-2xl border border-slate-200 bg-white p-5 shadow-soft md:grid-cols-2 xl:grid-cols-[minmax(0,1.3fr)_repeat(3,minmax(0,1fr))_auto] xl:items-end">
        <Caption text="Relatórios">
          <ChecklistDropdown
            label="Tipos"
            summary={allTypes ? 'Todos' : `${types.length} selecionado(s)`}
            allLabel="Todos"
            options={REPORT_TYPES}
            chosen={types}
            toggle={(type, ticked) => setTypes((t) => toggleChoice(t, type, ticked))}
            setAll={(ticked) => setTypes(ticked ? [...REPORT_TYPES] : [])}
          />
        </Caption>
        <FormField label="Data inicial">
          {/* An emptied date keeps the day shown so far. */}
          <input className={CONTROL} type="date" value={start} max={end} onChange={(e) => isIsoDate(e.target.value) && setStart(e.target.value)} />
        </FormField>
        <FormField label="Data final">
          <input className={CONTROL} type="date" value={end} min={start} onChange={(e) => isIsoDate(e.target.value) && setEnd(e.target.value)} />
        </FormField>
        <Caption text="Lojas">
          <ChecklistDropdown
            label="Lojas"
            summary={allStores ? 'Todas' : `${listedStores.length} selecionada(s)`}
            allLabel="Todas"
            options={stores}
            chosen={listedStores}
            toggle={(store, ticked) => setChosenStores(toggleChoice(listedStores, store, ticked))}
            setAll={(ticked) => setChosenStores(ticked ? stores : [])}
            optionLabel={storeName}
          />
        </Caption>
        <div className="flex gap-2 md:col-span-2 xl:col-span-1">
          <button
            type="button"
            disabled={noType}
            onClick={() => void generateHrReportsPdf(documentInput())}
            className="inline-flex flex-1 items-center justify-center gap-2 whitespace-nowrap rounded-xl bg-forest-900 px-4 py-3 text-sm font-semibold text-white hover:bg-forest-800 disabled:cursor-not-allowed disabled:opacity-50 xl:flex-none"
          >
            <FileDown size={16} /> Gerar PDF
          </button>
          <button
            type="button"
            disabled={noType}
            onClick={() => void generateHrReportsXlsx(documentInput())}
            className="inline-flex flex-1 items-center justify-center gap-2 whitespace-nowrap rounded-xl border border-slate-200 bg-white px-4 py-3 text-sm font-semibold text-slate-700 hover:bg-slate-50 disabled:cursor-not-allowed disabled:opacity-50 xl:flex-none"
          >
            <FileSpreadsheet size={16} /> Gerar Excel
          </button>
        </div>
        {start > end ? (
          <p role="alert" className="text-sm font-semibold text-red-600 md:col-span-2 xl:col-span-5">
            A data inicial está depois da data final: nenhum registro cabe no período.
          </p>
        ) : null}
      </section>
      {noType ? (
        <p className="rounded-2xl border border-dashed border-slate-300 bg-white px-5 py-8 text-center text-sm text-slate-500">
          Escolha ao menos um relatório em “Tipos”.
        </p>
      ) : (
        sections.map((section) => <HrReportSectionCard key={section.type} section={section} range={range} />)
      )}
    </div>
  );
}
