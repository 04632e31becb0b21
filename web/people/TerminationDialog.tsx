import { useState, type FormEvent } from 'react';
import { formatDateBR, todayIso, type IsoDate } from '../shared/domain/dates';
import type { Employee } from '../shared/domain/records';
import { FormField } from '../shared/ui/FormField';
import { ModalLayer } from '../shared/ui/ModalLayer';
import { DialogHeader } from '../shared/ui/DialogHeader';
import { experienceTermination, noticeEndFor } from './terminationRules';

export interface TerminationDialogProps {
  employee: Employee;
  close: () => void;
  confirm: (terminationDate: IsoDate, withNotice: boolean, noticeStart: IsoDate, noticeEnd: IsoDate) => void;
}

export function TerminationDialog({ employee, close, confirm }: TerminationDialogProps) {
  const [opened] = useState(todayIso);
  const [date, setDate] = useState(opened);
  const [withNotice, setWithNotice] = useState(false);
  const experience = experienceTermination(employee, date);
  const notice = !experience && withNotice;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!date) return;
    if (notice) confirm(date, true, date, noticeEndFor(date));
    else confirm(date, false, '', '');
    close();
  };

  return (
    <ModalLayer labelledBy="termination-title" close={close} dirty={date !== opened || withNotice}>
      <form onSubmit={submit} className="fade-in w-full max-w-lg rounded-3xl bg-white shadow-soft">
        <DialogHeader title="Demitir funcionário" sub={employee.employee} titleId="termination-title" close={close} />
        <div className="space-y-4 p-6">
          <FormField label="Data do desligamento">
            <input type="date" required value={date} onChange={(e) => setDate(e.target.value)} />
          </FormField>
          {experience ? (
            <div className="rounded-2xl border border-amber-200 bg-amber-50 p-4 text-sm text-amber-900 dark:border-amber-500/30 dark:bg-amber-500/10 dark:text-amber-200">
              <p className="font-bold">Funcionário em período de experiência.</p>
              <p className="mt-1">Não há aviso prévio. Informe somente a data do desligamento.</p>
              <p className="mt-3">Primeiros 30 dias: <strong>{formatDateBR(experience.first)}</strong></p>
              <p>Prorrogação de 60 dias: <strong>{formatDateBR(experience.extension)}</strong></p>
              <p className="mt-3 font-semibold">{experience.verdict}</p>
            </div>
          ) : (
            <>
              <FormField label="Vai cumprir aviso?">
                <select value={withNotice ? 'Sim' : 'Não'} onChange={(e) => setWithNotice(e.target.value === 'Sim')}>
                  <option value="Não">Não</option>
                  <option value="Sim">Sim</option>
                </select>
              </FormField>
              {notice ? (
                <div className="grid grid-cols-2 gap-3 rounded-2xl bg-slate-50 p-4 text-sm">
                  <div>
                    <p className="text-xs font-semibold text-slate-500">Início do aviso</p>
                    <p className="font-bold text-slate-900">{formatDateBR(date)}</p>
                  </div>
                  <div>
                    <p className="text-xs font-semibold text-slate-500">Término do aviso</p>
                    <p className="font-bold text-slate-900">{formatDateBR(noticeEndFor(date))}</p>
                  </div>
                </div>
              ) : null}
            </>
          )}
        </div>
        <div className="flex justify-end gap-3 border-t border-slate-100 p-6">
          <button type="button" onClick={close} className="rounded-xl border border-slate-200 bg-white px-5 py-2.5 text-sm font-semibold text-slate-700 hover:bg-slate-50">
            Cancelar
          </button>
          <button type="submit" className="rounded-xl bg-red-600 px-5 py-2.5 text-sm font-semibold text-white hover:bg-red-700">
            Confirmar desligamento
          </button>
        </div>
      </form>
    </ModalLayer>
  );
}
