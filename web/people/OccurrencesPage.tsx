import { useMemo, useState } from 'react';
import { currentMonth, todayIso } from '../shared/domain/dates';
import type { Occurrence, OccurrenceType, Employee } from '../shared/domain/records';
import { PageHeader } from '../shared/ui/PageHeader';
import { showToast } from '../shared/ui/toast';
import { StatCardButton } from './StatCardButton';
import { OCCURRENCE_CATEGORIES } from './occurrences/categories';
import { OccurrenceCategoryModal } from './occurrences/OccurrenceCategoryModal';
import { OccurrenceFilters } from './occurrences/OccurrenceFilters';
import { OccurrenceRecordForm } from './occurrences/OccurrenceRecordForm';
import { OccurrenceTable } from './occurrences/OccurrenceTable';
import { generateMonthlyPdf, generateMonthlyXlsx, type OccurrenceReportKind } from './occurrences/monthlyDocuments';
import { ALL_STORES, countOfType, employedInMonth, inStore, occurrencesOfMonth, pickableForMonth, storeOptions, summarize } from './occurrences/monthView';
import { buildOccurrence, initialForm, keepForNext, type OccurrenceForm } from './occurrences/recordForm';
import type { Setter } from '../shared/module';

export interface OccurrencesPageProps {
  employees: Employee[];
  items: Occurrence[];
  setItems: Setter<Occurrence[]>;
  readOnly: boolean;
  /** Everyone the filters admit, terminated ones too: a month's documents list who was employed then. */
  filteredEmployees?: Employee[];
}


export function OccurrencesPage({ employees, items, setItems, readOnly, filteredEmployees }: OccurrencesPageProps) {
  const [kind, setKind] = useState<OccurrenceReportKind>('resumo');
  const [month, setMonth] = useState(() => currentMonth());
  const [store, setStore] = useState(ALL_STORES);
  const [openType, setOpenType] = useState<OccurrenceType | null>(null);
  const [form, setForm] = useState<OccurrenceForm>(() => initialForm(todayIso()));

  const monthStaff = useMemo(() => employedInMonth(filteredEmployees ?? employees, month), [filteredEmployees, employees, month]);
  // A store whose only staff of the month have left still has to be selectable.
  const stores = useMemo(() => storeOptions([...employees, ...monthStaff]), [employees, monthStaff]);
  const inView = useMemo(() => inStore(monthStaff, store), [monthStaff, store]);
  const pickable = useMemo(() => pickableForMonth(employees, store, month), [employees, store, month]);
  const monthItems = useMemo(() => occurrencesOfMonth(items, inView, month), [items, inView, month]);
  const summaries = useMemo(() => summarize(inView, monthItems), [inView, monthItems]);
  const byId = useMemo(() => new Map(monthStaff.map((e) => [e.id, e])), [monthStaff]);
  const employeeOf = (o: Occurrence) => byId.get(o.employeeId);

  const record = () => {
    const result = buildOccurrence(form, pickable, Date.now());
    if ('alert' in result) {
      window.alert(result.alert);
      return;
    }
    setItems([...items, result.record]);
    setForm(keepForNext(form));
    showToast(`${result.record.type} registrado com sucesso`);
  };

  const documentInput = () => ({ month, store, summaries, occurrences: monthItems });
  const openCategory = OCCURRENCE_CATEGORIES.find((c) => c.type === openType);

  return (
    <div className="space-y-6">
      <PageHeader title="Ocorrências mensais" sub="Registre faltas, atestados e atrasos dos funcionários" />
      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4 2xl:grid-cols-7">
        {OCCURRENCE_CATEGORIES.map((c) => (
          <StatCardButton key={c.type} title={c.title} value={countOfType(monthItems, c.type)} sub={c.sub} icon={c.icon} onClick={() => setOpenType(c.type)} />
        ))}
      </div>
      <OccurrenceFilters
        kind={kind} setKind={setKind} month={month} setMonth={setMonth} store={store} setStore={setStore} stores={stores}
        onPdf={() => void generateMonthlyPdf(kind, documentInput())}
        onXlsx={() => void generateMonthlyXlsx(documentInput())}
      />
      {readOnly ? null : (
        <OccurrenceRecordForm form={form} change={(fields) => setForm((f) => ({ ...f, ...fields }))} employees={pickable} submit={record} />
      )}
      <OccurrenceTable
        occurrences={monthItems}
        employeeOf={employeeOf}
        remove={readOnly ? undefined : (o) => setItems(items.filter((i) => i !== o))}
      />
      {openCategory ? (
        <OccurrenceCategoryModal
          heading={openCategory.heading}
          occurrences={monthItems.filter((o) => o.type === openCategory.type)}
          employeeOf={employeeOf}
          close={() => setOpenType(null)}
        />
      ) : null}
    </div>
  );
}
