import { useMemo, useState, type FormEvent, type ReactNode } from 'react';
import { X } from 'lucide-react';
import { formatDateBR, todayIso, type IsoDate } from '../shared/domain/dates';
import { formatCurrency, maskMoney, moneyInputText } from '../shared/domain/format';
import { FormField } from '../shared/ui/FormField';
import { ModalLayer } from '../shared/ui/ModalLayer';
import {
  confirmFigures, editFigures, initialEditFields, type DialogRecord, type EditFields, type RechargeEntryMode,
} from './dialogFigures';
import { faresOf } from './fares';
import type { RechargeRecord } from './planning';
import { useSelectOnFocus } from '../shared/ui/selectOnFocus';

export interface RechargeDialogProps {
  record: RechargeRecord;
  close: () => void;
  confirm: (completedDate: IsoDate, chargedDays: number, total: number) => void;
}

const dayText = (day: IsoDate | null) => (day ? formatDateBR(day) || '—' : '—');

interface DialogFrameProps {
  title: string;
  name: string;
  close: () => void;
  /** Something was typed: Escape asks before closing. */
  dirty: boolean;
  /** Enter or the confirm button; only called while the recharge can be confirmed. */
  submit: () => void;
  children: ReactNode;
}

function DialogFrame({ title, name, close, dirty, submit, children }: DialogFrameProps) {
  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    submit();
  };
  return (
    <ModalLayer label={title} className="grid place-items-center overflow-y-auto" close={close} dirty={dirty}>
      <form onSubmit={onSubmit} className="fade-in w-full max-w-lg rounded-3xl border border-slate-200 bg-white p-6 shadow-soft">
        <div className="mb-5 flex items-start justify-between gap-4">
          <div className="min-w-0">
            <h2 className="text-xl font-bold text-slate-900">{title}</h2>
            <p className="mt-1 truncate text-sm text-slate-500">{name}</p>
          </div>
          <button type="button" aria-label="Fechar" onClick={close} className="grid h-9 w-9 shrink-0 place-items-center rounded-xl text-slate-500 hover:bg-slate-100">
            <X size={18} />
          </button>
        </div>
        {children}
      </form>
    </ModalLayer>
  );
}

function SummaryLine({ label, value, strong = false }: { label: ReactNode; value: ReactNode; strong?: boolean }) {
  return (
    <div className={`flex items-center justify-between gap-4 ${strong ? 'text-base font-bold text-slate-900' : 'text-sm text-slate-600'}`}>
      <span>{label}</span>
      <span className={strong ? '' : 'font-semibold text-slate-800'}>{value}</span>
    </div>
  );
}

function CardLines({ record, card1, card2 }: { record: DialogRecord; card1: number; card2: number }) {
  const fares = faresOf(record);
  return (
    <>
      <SummaryLine label={`${record.cardType ?? ''}: ${formatCurrency(fares.card1)}/dia`} value={formatCurrency(card1)} />
      {fares.hasSecond ? <SummaryLine label={`${record.secondCardType}: ${formatCurrency(fares.card2)}/dia`} value={formatCurrency(card2)} /> : null}
    </>
  );
}

function CompletionField({ value, onChange }: { value: IsoDate; onChange: (day: IsoDate) => void }) {
  return (
    <FormField label="Em qual dia a recarga foi realizada?">
      <input type="date" autoFocus value={value} onChange={(e) => onChange(e.target.value)} />
    </FormField>
  );
}

function Buttons({ close, confirmLabel, disabled }: { close: () => void; confirmLabel: string; disabled: boolean }) {
  return (
    <div className="mt-6 flex justify-end gap-3">
      <button type="button" onClick={close} className="rounded-xl border border-slate-200 px-4 py-2.5 text-sm font-semibold text-slate-700 hover:bg-slate-50">
        Cancelar
      </button>
      <button
        type="submit"
        disabled={disabled}
        className="rounded-xl bg-forest-900 px-4 py-2.5 text-sm font-semibold text-white hover:bg-forest-800 disabled:cursor-not-allowed disabled:opacity-40"
      >
        {confirmLabel}
      </button>
    </div>
  );
}

/** Confirms the planned recharge of a plan row; the amount runs from this credit to the next month's. */
export function RechargeConfirmDialog({ record, close, confirm }: RechargeDialogProps) {
  const [opened] = useState<IsoDate>(() => todayIso());
  const [completedDate, setCompletedDate] = useState<IsoDate>(opened);
  const f = confirmFigures(record, completedDate);
  const submit = () => {
    if (f.canConfirm) confirm(completedDate, f.days, f.total);
  };
  return (
    <DialogFrame title="Confirmar recarga" name={String(record.employee ?? '')} close={close} dirty={completedDate !== opened} submit={submit}>
      <CompletionField value={completedDate} onChange={setCompletedDate} />
      <div className="mt-5 space-y-2.5 rounded-2xl border border-slate-200 bg-slate-50 p-4">
        <SummaryLine label="Crédito desta recarga" value={dayText(f.credit)} />
        <SummaryLine label="Próxima recarga fixa" value={dayText(f.nextRecharge)} />
        <SummaryLine label="Próximo crédito" value={dayText(f.nextCredit)} />
        <hr className="border-slate-200" />
        <SummaryLine label="Dias trabalhados a cobrir" value={`${f.days} dias`} />
        <CardLines record={record} card1={f.card1} card2={f.card2} />
        <div className="rounded-xl bg-white px-3 py-2.5">
          <SummaryLine strong label="Valor total a recarregar" value={formatCurrency(f.total)} />
        </div>
        <p className="text-xs text-slate-500">
          Calculado automaticamente da liberação desta carga até a liberação da próxima, considerando somente a escala de trabalho.
        </p>
        {f.tooLate ? <p className="text-sm font-semibold text-red-600">A data informada ultrapassa a liberação da próxima recarga.</p> : null}
      </div>
      <Buttons close={close} confirmLabel="Confirmar recarga" disabled={!f.canConfirm} />
    </DialogFrame>
  );
}

const MODES: Array<[RechargeEntryMode, string]> = [
  ['days', 'Informar dias'],
  ['amount', 'Informar valor'],
  ['until', 'Até a data'],
];

function ModeField({ fields, set }: { fields: EditFields; set: (change: Partial<EditFields>) => void }) {
  const moneyFocus = useSelectOnFocus();
  if (fields.mode === 'amount') {
    return (
      <FormField label="Valor total da recarga (R$)">
        <input {...moneyFocus} type="text" inputMode="decimal" placeholder="Ex.: 500,00" value={fields.amount} onChange={(e) => set({ amount: maskMoney(e.target.value) })} />
      </FormField>
    );
  }
  if (fields.mode === 'until') {
    return (
      <div>
        <FormField label="Até qual dia o cartão deve ter passagem?">
          <input type="date" min={fields.completedDate || undefined} value={fields.until} onChange={(e) => set({ until: e.target.value })} />
        </FormField>
        <p className="mt-1.5 text-xs text-slate-500">Serão contados somente os dias da escala de trabalho.</p>
      </div>
    );
  }
  return (
    <FormField label="Número de dias que serão recarregados">
      <input type="number" min={0} max={366} step={1} value={fields.days} onChange={(e) => set({ days: e.target.value })} />
    </FormField>
  );
}

/** Records a recharge with a free day count, amount or end day: a manual recharge or the correction of a recorded one. */
export function RechargeEditDialog({ record, close, confirm }: RechargeDialogProps) {
  const row = record as DialogRecord;
  const [opened] = useState<EditFields>(() => initialEditFields(row, todayIso(), moneyInputText));
  const [fields, setFields] = useState<EditFields>(opened);
  const set = (change: Partial<EditFields>) => setFields((old) => ({ ...old, ...change }));
  const f = useMemo(() => editFigures(row, fields), [row, fields]);
  const editing = Boolean(row.completedDate);
  return (
    <DialogFrame
      title={editing ? 'Editar recarga' : 'Confirmar recarga'}
      name={String(row.employee ?? '')}
      close={close}
      dirty={JSON.stringify(fields) !== JSON.stringify(opened)}
      submit={() => {
        if (f.canConfirm) confirm(fields.completedDate, f.days, f.total);
      }}
    >
      <CompletionField value={fields.completedDate} onChange={(completedDate) => set({ completedDate })} />
      <div className="mt-4 grid grid-cols-3 gap-1 rounded-xl bg-slate-100 p-1" role="group" aria-label="Forma de cálculo">
        {MODES.map(([mode, label]) => (
          <button
            key={mode}
            type="button"
            aria-pressed={fields.mode === mode}
            onClick={() => set({ mode })}
            className={`rounded-lg px-2 py-2 text-sm font-semibold transition ${fields.mode === mode ? 'bg-white text-slate-900 shadow-sm' : 'text-slate-500 hover:text-slate-700'}`}
          >
            {label}
          </button>
        ))}
      </div>
      <div className="mt-4">
        <ModeField fields={fields} set={set} />
      </div>
      <div className="mt-5 space-y-2.5 rounded-2xl border border-slate-200 bg-slate-50 p-4">
        <SummaryLine label="Crédito disponível" value={dayText(f.credit)} />
        <SummaryLine label="Duração estimada" value={`${f.days} dias · até ${f.days > 0 ? dayText(f.endDay) : '—'}`} />
        <hr className="border-slate-200" />
        <CardLines record={row} card1={f.card1} card2={f.card2} />
        <div className="rounded-xl bg-white px-3 py-2.5">
          <SummaryLine strong label="Total da recarga" value={formatCurrency(f.total)} />
        </div>
        <p className="text-xs text-slate-500">Cálculo baseado na escala cadastrada e no valor diário de cada cartão.</p>
      </div>
      <Buttons
        close={close}
        confirmLabel={editing ? 'Salvar alterações' : 'Confirmar recarga'}
        disabled={!f.canConfirm}
      />
    </DialogFrame>
  );
}
