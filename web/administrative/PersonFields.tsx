import { GENDERS, type Employee, type Gender } from '../shared/domain/records';
import { maskCpf } from '../shared/domain/format';
import { FormField } from '../shared/ui/FormField';
import { EmployeeSearch } from '../shared/ui/EmployeeSearch';
import type { PersonSource } from './person';
import { Segmented, Step } from './ui';

export interface PersonFieldsValue {
  source: PersonSource;
  employeeId: string;
  manualName: string;
  manualCpf: string;
  manualGender?: Gender | '';
}

export interface PersonFieldsProps {
  value: PersonFieldsValue;
  change: (fields: Partial<PersonFieldsValue>) => void;
  people: Employee[];
  /** The warning letter needs the person's gender. */
  withGender?: boolean;
}

/** "1. Identificação": a registered employee, or a person typed by hand. */
export function PersonFields({ value, change, people, withGender = false }: PersonFieldsProps) {
  return (
    <Step title="1. Identificação" sub="Escolha um funcionário ou preencha os dados manualmente.">
      <Segmented
        label="Origem dos dados"
        value={value.source}
        onChange={(source) => change({ source })}
        options={[['registered', 'Funcionário cadastrado'], ['manual', 'Preencher manualmente']]}
      />
      {value.source === 'registered' ? (
        <label className="block">
          <span className="block text-sm font-semibold text-slate-600">Funcionário</span>
          <EmployeeSearch className="mt-1.5" employees={people} value={value.employeeId} onChange={(employeeId) => change({ employeeId })} />
        </label>
      ) : (
        <div className={`grid gap-4 ${withGender ? 'md:grid-cols-[2fr_1fr_1fr]' : 'md:grid-cols-[2fr_1fr]'}`}>
          <FormField label="Nome completo">
            <input value={value.manualName} placeholder="Digite o nome completo" onChange={(e) => change({ manualName: e.target.value })} />
          </FormField>
          <FormField label="CPF">
            <input
              inputMode="numeric"
              maxLength={14}
              value={value.manualCpf}
              placeholder="000.000.000-00"
              onChange={(e) => change({ manualCpf: maskCpf(e.target.value) })}
            />
          </FormField>
          {withGender ? (
            <FormField label="Sexo">
              <select required value={value.manualGender ?? ''} onChange={(e) => change({ manualGender: e.target.value as Gender | '' })}>
                <option value="">Selecione</option>
                {GENDERS.map((g) => (
                  <option key={g} value={g}>{g}</option>
                ))}
              </select>
            </FormField>
          ) : null}
        </div>
      )}
    </Step>
  );
}
