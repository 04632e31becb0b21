import type { FormEvent } from 'react';
import { Plus } from 'lucide-react';
import { OCCURRENCE_TYPES, type Employee, type OccurrenceType } from '../../shared/domain/records';
import { maskMoney } from '../../shared/domain/format';
import { FormField } from '../../shared/ui/FormField';
import { EmployeeSearch } from '../../shared/ui/EmployeeSearch';
import { hasEndDate, type OccurrenceForm } from './recordForm';
import { CONTROL } from './controlClass';
import { useSelectOnFocus } from '../../shared/ui/selectOnFocus';

export interface OccurrenceRecordFormProps {
  form: OccurrenceForm;
  change: (fields: Partial<OccurrenceForm>) => void;
  employees: Employee[];
  submit: () => void;
}

export function OccurrenceRecordForm({ form, change, employees, submit }: OccurrenceRecordFormProps) {
  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    submit();
  };
  return (
    <form onSubmit={onSubmit} aria-label="Registrar ocorrência" className="grid gap-4 rounded-2xl border border-slate-200 bg-white p-5 shadow-soft md:grid-cols-2 xl:grid-cols-[2fr_1fr_1fr_1.4fr_auto] xl:items-end dark:border-slate-700 dark:bg-slate-900">
      <label className="block">
        <span className="block text-sm font-semibold text-slate-600 dark:text-slate-300">Funcionário</span>
        <EmployeeSearch
          className="mt-1.5"
          employees={employees}
          value={form.employeeId}
          onChange={(employeeId) => change({ employeeId })}
          placeholder="Pesquisar funcionário..."
          required
        />
      </label>
      <FormField label={form.type === 'Férias' ? 'Início das férias' : 'Data'}>
        <input className={CONTROL} type="date" required value={form.date} onChange={(e) => change({ date: e.target.value })} />
      </FormField>
      <FormField label="Tipo">
        <select className={CONTROL} value={form.type} onChange={(e) => change({ type: e.target.value as OccurrenceType })}>
          {OCCURRENCE_TYPES.map((t) => (
            <option key={t} value={t}>{t}</option>
          ))}
        </select>
      </FormField>
      <TypeInput form={form} change={change} />
      {/* Its own row below 1280 px and its own column above, whatever input the type adds. */}
      <button type="submit" className="inline-flex items-center justify-center gap-2 rounded-xl bg-forest-900 px-5 py-3 text-sm font-semibold text-white hover:bg-forest-800 md:col-span-2 md:justify-self-end xl:col-span-1 xl:justify-self-auto">
        <Plus size={16} /> Registrar
      </button>
    </form>
  );
}

function TypeInput({ form, change }: Pick<OccurrenceRecordFormProps, 'form' | 'change'>) {
  const moneyFocus = useSelectOnFocus();
  if (hasEndDate(form.type)) {
    return (
      <FormField label={form.type === 'Férias' ? 'Fim das férias' : 'Término do aviso'}>
        <input className={CONTROL} type="date" required min={form.date || undefined} value={form.endDate} onChange={(e) => change({ endDate: e.target.value })} />
      </FormField>
    );
  }
  if (form.type === 'Atraso') {
    return (
      <FormField label="Atraso">
        <div className="grid grid-cols-2 gap-2">
          <input className={CONTROL} type="number" min={0} step={1} placeholder="Horas" title="Horas de atraso" value={form.hours} onChange={(e) => change({ hours: e.target.value })} />
          <input className={CONTROL} type="number" min={0} max={59} step={1} placeholder="Minutos" title="Minutos de atraso" value={form.minutes} onChange={(e) => change({ minutes: e.target.value })} />
        </div>
      </FormField>
    );
  }
  if (form.type === 'Atestado') {
    return (
      <FormField label="Dias de atestado">
        <input className={CONTROL} type="number" required min={1} step={1} placeholder="Número de dias" value={form.days} onChange={(e) => change({ days: e.target.value })} />
      </FormField>
    );
  }
  if (form.type === 'Vale') {
    return (
      <FormField label="Valor do vale">
        <input {...moneyFocus} className={CONTROL} type="text" inputMode="numeric" required placeholder="Valor do vale" value={form.amount} onChange={(e) => change({ amount: maskMoney(e.target.value) })} />
      </FormField>
    );
  }
  return <div className="hidden xl:block" />;
}
