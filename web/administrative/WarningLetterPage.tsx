import { FileDown, Plus, X } from 'lucide-react';
import type { Employee } from '../shared/domain/records';
import { FormField } from '../shared/ui/FormField';
import { PersonFields } from './PersonFields';
import type { AdministrativeState, Patch } from './pageState';
import type { DocumentPerson } from './person';
import { AiTextField } from './AiTextField';
import { PLACEHOLDER_CNPJ_NOTICE } from './documents';
import { DocumentCard, GenerateBar, Hint, PRIMARY_BUTTON, SECONDARY_BUTTON, Step } from './ui';

export interface WarningLetterPageProps {
  state: AdministrativeState;
  patch: Patch;
  people: Employee[];
  person: DocumentPerson | null;
  createReason: () => void;
  improveReason: () => void;
  generate: () => void;
  /** The employer CNPJ when the build left it at its placeholder; null when it was set. */
  placeholderCnpj: string | null;
}

/** "Advertência". */
export function WarningLetterPage({ state, patch, people, person, createReason, improveReason, generate, placeholderCnpj }: WarningLetterPageProps) {
  const w = state.warning;
  const setDates = (update: (dates: string[]) => string[]) => patch('warning', (current) => ({ offenceDates: update(current.offenceDates) }));
  return (
    <DocumentCard title="Advertência disciplinar" sub="Selecione o funcionário, informe as datas e descreva o ocorrido.">
      <PersonFields value={w} change={(fields) => patch('warning', fields)} people={people} withGender />
      <Step title="2. Ocorrência" sub="Informe as datas e descreva objetivamente o que aconteceu.">
        <div className="md:w-1/2">
          <FormField label="Data da ocorrência (aplicação)">
            <input type="date" value={w.issueDate} onChange={(e) => patch('warning', { issueDate: e.target.value })} />
          </FormField>
          <Hint>Dia em que a advertência foi aplicada.</Hint>
        </div>
        <div className="rounded-2xl border border-slate-200 bg-slate-50 p-4" role="group" aria-label="Data(s) do ocorrido">
          <div className="flex flex-wrap items-start justify-between gap-3">
            <div>
              <h4 className="text-sm font-bold text-slate-800">Data(s) do ocorrido</h4>
              <p className="text-xs text-slate-500">Dias em que o fato aconteceu.</p>
            </div>
            <button type="button" className={SECONDARY_BUTTON} onClick={() => setDates((dates) => [...dates, ''])}>
              <Plus size={16} /> Adicionar dia
            </button>
          </div>
          <div className="mt-3 grid gap-2 sm:grid-cols-2">
            {w.offenceDates.map((date, index) => (
              <div key={index} className="flex items-center gap-2">
                <input
                  type="date"
                  aria-label={`Data do ocorrido ${index + 1}`}
                  className="w-full rounded-xl border border-slate-200 bg-white px-3 py-2.5 text-sm outline-none focus:border-slate-400"
                  value={date}
                  onChange={(e) => setDates((dates) => dates.map((d, i) => (i === index ? e.target.value : d)))}
                />
                <button
                  type="button"
                  aria-label="Remover data"
                  title="Remover data"
                  disabled={w.offenceDates.length <= 1}
                  onClick={() => setDates((dates) => dates.filter((_, i) => i !== index))}
                  className="grid h-10 w-10 shrink-0 place-items-center rounded-xl border border-slate-200 bg-white text-slate-500 hover:bg-slate-100 disabled:cursor-not-allowed disabled:opacity-40"
                >
                  <X size={16} />
                </button>
              </div>
            ))}
          </div>
        </div>
        <AiTextField
          label="Conte resumidamente o que aconteceu"
          rows={3}
          value={w.description}
          placeholder="Ex.: o funcionário faltou ao trabalho no dia informado e não apresentou justificativa"
          onChange={(description) => patch('warning', { description })}
          action="Criar com IA"
          busyAction="Criando..."
          busy={w.creating}
          onAction={createReason}
          hint="A IA apenas organiza o texto informado. Revise o conteúdo antes de gerar o documento."
        />
      </Step>
      <Step title="3. Redação final" sub="Confira e ajuste o texto que será impresso.">
        <AiTextField
          label="Motivo da advertência"
          rows={4}
          value={w.reason}
          placeholder="Descreva de forma objetiva o motivo da advertência"
          onChange={(reason) => patch('warning', { reason })}
          action="Melhorar com IA"
          busyAction="Melhorando..."
          busy={w.improving}
          onAction={improveReason}
        />
        {person ? (
          <div className="rounded-2xl border border-violet-200 bg-violet-50 p-4 text-sm">
            <p className="font-bold text-violet-900">{person.employee}</p>
            <p className="text-violet-700">CPF: {person.cpf || 'não informado'}</p>
          </div>
        ) : null}
        {placeholderCnpj ? (
          <p role="note" className="rounded-2xl border border-amber-300 bg-amber-50 p-4 text-sm font-semibold text-amber-900">
            {PLACEHOLDER_CNPJ_NOTICE} {placeholderCnpj}.
          </p>
        ) : null}
      </Step>
      <GenerateBar>
        <button type="button" className={PRIMARY_BUTTON} onClick={generate}>
          <FileDown size={16} /> Gerar advertência em PDF
        </button>
      </GenerateBar>
    </DocumentCard>
  );
}
