import { useEffect, useMemo, useState, type FormEvent, type ReactNode } from 'react';
import { addDays, formatDateBR, isIsoDate, todayIso } from '../shared/domain/dates';
import { CARD_TYPES, CREDIT_DELAYS, type CardType, type ScheduleType, type Employee } from '../shared/domain/records';
import { formatCurrency, formatShortDate, maskCpf, maskMoney, parseMoney } from '../shared/domain/format';
import { FormField } from '../shared/ui/FormField';
import { KEYS, readDefaultAdvance, readKey, removeKey, writeKey } from '../data/storage';
import {
  buildEmployeeRecord, choicesKeeping, creditDateFor, draftFromEmployee, employeeDateProblems, isFullDay, newDraft, occupancy, overlayDraft, rechargeDateFor,
  rechargeDayNumber, rechargePreview, readWorkdaysDraft, receivesBenefit, type EmployeeFormDraft,
} from './employeeForm';
import { ModalLayer } from '../shared/ui/ModalLayer';
import { DialogHeader } from '../shared/ui/DialogHeader';
import { RechargeDayPicker } from './RechargeDayPicker';
import { SELECTED_TOGGLE } from './employeeDisplay';
import { useSelectOnFocus } from '../shared/ui/selectOnFocus';

export interface EmployeeFormModalProps {
  close: () => void;
  add: (record: Employee) => void;
  stores: string[];
  positions: string[];
  unregisteredReasons: string[];
  initial: Employee | null;
  rows: Employee[];
}

const WEEKDAY_BUTTONS = ['Dom', 'Seg', 'Ter', 'Qua', 'Qui', 'Sex', 'Sáb'];
const pad2 = (n: number) => String(n).padStart(2, '0');

function Section({ title, sub, children }: { title: string; sub?: string; children: ReactNode }) {
  return (
    <section className="rounded-2xl border border-slate-200 p-5">
      <h3 className="text-base font-bold text-slate-900">{title}</h3>
      {sub ? <p className="text-sm text-slate-500">{sub}</p> : null}
      <div className="mt-4">{children}</div>
    </section>
  );
}

function YesNo({ value, onChange }: { value: boolean; onChange: (v: boolean) => void }) {
  return (
    <select value={value ? 'Sim' : 'Não'} onChange={(e) => onChange(e.target.value === 'Sim')}>
      <option value="Sim">Sim</option>
      <option value="Não">Não</option>
    </select>
  );
}

function CardTypeSelect({ value, onChange }: { value: CardType; onChange: (v: CardType) => void }) {
  return (
    <select value={value} onChange={(e) => onChange(e.target.value as CardType)}>
      {CARD_TYPES.map((t) => (
        <option key={t} value={t}>{t}</option>
      ))}
    </select>
  );
}

function Figure({ label, value, note }: { label: string; value: ReactNode; note?: ReactNode }) {
  return (
    <div className="rounded-xl bg-slate-50 p-3">
      <p className="text-xs font-semibold text-slate-500">{label}</p>
      <p className="mt-1 text-lg font-bold text-slate-900">{value}</p>
      {note ? <p className="text-xs text-slate-500">{note}</p> : null}
    </div>
  );
}

export function EmployeeFormModal({ close, add, stores, positions, unregisteredReasons, initial, rows }: EmployeeFormModalProps) {
  const moneyFocus = useSelectOnFocus();
  const today = todayIso();
  const creating = !initial;
  const [draft, setDraft] = useState<EmployeeFormDraft>(() =>
    initial ? draftFromEmployee(initial, today) : overlayDraft(newDraft(today, readDefaultAdvance()), readKey(KEYS.employeeDraft)),
  );
  const [scheduleType, setScheduleType] = useState<ScheduleType>(initial?.scheduleType ?? 'Personalizada');
  const [firstShift, setFirstShift] = useState(initial?.scheduleStartDate || initial?.hiredAt || today);
  const [workDays, setWorkDays] = useState<number[]>(() =>
    Array.isArray(initial?.workDays) ? (initial!.workDays as number[]) : readWorkdaysDraft(readKey(KEYS.workdaysDraft)),
  );

  // Editing: Escape asks before dropping changes. Creating keeps its draft, so nothing is lost.
  const snapshot = () => JSON.stringify([draft, scheduleType, firstShift, workDays]);
  const [opened] = useState(snapshot);
  const dirty = !creating && snapshot() !== opened;

  // While creating, nothing typed is lost when the dialog is closed.
  useEffect(() => {
    if (creating) writeKey(KEYS.employeeDraft, JSON.stringify(draft));
  }, [creating, draft]);
  useEffect(() => {
    if (creating) writeKey(KEYS.workdaysDraft, JSON.stringify(workDays));
  }, [creating, workDays]);

  const set = <K extends keyof EmployeeFormDraft>(key: K, value: EmployeeFormDraft[K]) => setDraft((d) => ({ ...d, [key]: value }));
  const patch = (changes: Partial<EmployeeFormDraft>) => setDraft((d) => ({ ...d, ...changes }));

  const schedule = { type: scheduleType, firstShift, workDays };
  const day = rechargeDayNumber(draft.rechargeDay);
  const rechargeDate = rechargeDateFor(draft.rechargeDay, today);
  const creditDate = creditDateFor(rechargeDate, draft.advance);
  const preview = useMemo(
    () => rechargePreview(creditDate, { type: scheduleType, firstShift, workDays }, draft.cardFare, draft.secondCardFare, draft.hasSecondCard),
    [creditDate, scheduleType, firstShift, workDays, draft.cardFare, draft.secondCardFare, draft.hasSecondCard],
  );
  const editingId = initial ? initial.id : null;
  const benefit = receivesBenefit(draft);
  const full = isFullDay(rows, draft.store, day, editingId);
  const missingLists = stores.length === 0 || positions.length === 0;
  const cannotSave = missingLists || workDays.length === 0 || (benefit && full);

  const dateProblems = employeeDateProblems(draft, today);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const refused = (['birthDate', 'hiredAt'] as const).find((field) => dateProblems[field]);
    if (refused) {
      (event.currentTarget as HTMLFormElement).querySelector<HTMLInputElement>(`[name="${refused}"]`)?.focus();
      return;
    }
    if (benefit && full) return;
    add(buildEmployeeRecord(draft, schedule, initial, today, Date.now()));
    removeKey(KEYS.employeeDraft);
    removeKey(KEYS.workdaysDraft);
    close();
  };

  const chooseSchedule = (type: ScheduleType) => {
    setScheduleType(type);
    if (type === '6x1') setWorkDays([1, 2, 3, 4, 5, 6]);
    if (type === '12x36') setWorkDays([0, 1, 2, 3, 4, 5, 6]);
  };
  const toggleWeekday = (d: number) => {
    setScheduleType('Personalizada');
    setWorkDays((list) => (list.includes(d) ? list.filter((x) => x !== d) : [...list, d]));
  };

  const hired = isIsoDate(draft.hiredAt) ? draft.hiredAt : '';
  const scheduleButton = (type: ScheduleType, label: string) => (
    <button
      type="button"
      aria-pressed={scheduleType === type}
      onClick={() => chooseSchedule(type)}
      className={`rounded-xl border px-4 py-2 text-sm font-semibold transition ${
        scheduleType === type ? SELECTED_TOGGLE : 'border-slate-200 bg-white text-slate-700 hover:bg-slate-50'
      }`}
    >
      {label}
    </button>
  );

  return (
    <ModalLayer labelledBy="employee-form-title" className="overflow-y-auto" close={close} dirty={dirty}>
      <div className="fade-in mx-auto my-4 w-full max-w-4xl rounded-3xl bg-white shadow-soft">
        <DialogHeader title={creating ? 'Novo funcionário' : 'Editar funcionário'} sub="Cadastro, escala de trabalho e cálculo do benefício" titleId="employee-form-title" close={close} />

        <form onSubmit={submit} className="space-y-5 p-6">
          <Section title="Identificação" sub="Dados pessoais do funcionário.">
            <div className="grid gap-4 md:grid-cols-2">
              <FormField label="Nome completo">
                <input required value={draft.name} placeholder="Nome do funcionário" onChange={(e) => set('name', e.target.value)} />
              </FormField>
              <FormField label="CPF">
                <input required inputMode="numeric" maxLength={14} value={draft.cpf} placeholder="000.000.000-00" onChange={(e) => set('cpf', maskCpf(e.target.value))} />
              </FormField>
              <FormField label="Data de nascimento" error={dateProblems.birthDate}>
                <input type="date" name="birthDate" aria-invalid={dateProblems.birthDate ? true : undefined} value={draft.birthDate} onChange={(e) => set('birthDate', e.target.value)} />
              </FormField>
              <FormField label="Sexo">
                <select required value={draft.gender} onChange={(e) => set('gender', e.target.value as EmployeeFormDraft['gender'])}>
                  <option value="">Selecione</option>
                  <option value="Masculino">Masculino</option>
                  <option value="Feminino">Feminino</option>
                </select>
              </FormField>
            </div>
          </Section>

          <Section title="Vínculo profissional" sub="Cargo, unidade e informações da contratação.">
            <div className="grid gap-4 md:grid-cols-3">
              <FormField label="Cargo">
                <select required value={draft.role} onChange={(e) => set('role', e.target.value)}>
                  <option value="">Selecione um cargo</option>
                  {choicesKeeping(positions, initial?.role).map((p) => <option key={p} value={p}>{p}</option>)}
                </select>
              </FormField>
              <FormField label="Loja">
                <select required value={draft.store} onChange={(e) => set('store', e.target.value)}>
                  <option value="">Selecione uma loja</option>
                  {choicesKeeping(stores, initial?.store).map((s) => <option key={s} value={s}>{s}</option>)}
                </select>
              </FormField>
              <FormField label="Data de admissão" error={dateProblems.hiredAt}>
                <input required type="date" name="hiredAt" aria-invalid={dateProblems.hiredAt ? true : undefined} value={draft.hiredAt} onChange={(e) => set('hiredAt', e.target.value)} />
              </FormField>
            </div>
          </Section>

          <Section title="Situação trabalhista" sub="Carteira assinada e período de experiência.">
            {draft.formalEmployment ? (
              <div className="mb-4 rounded-2xl border border-blue-200 bg-blue-50 p-4 dark:border-blue-500/30 dark:bg-blue-500/10">
                <p className="text-sm font-bold text-blue-900 dark:text-blue-200">Período de experiência</p>
                <div className="mt-2 grid gap-3 sm:grid-cols-2">
                  <div>
                    <p className="text-sm font-semibold text-blue-900 dark:text-blue-200">1º período — 30 dias</p>
                    <p className="text-sm text-blue-800 dark:text-blue-300">Até {hired ? formatDateBR(addDays(hired, 29)) : '-'}</p>
                  </div>
                  <div>
                    <p className="text-sm font-semibold text-blue-900 dark:text-blue-200">Prorrogação — mais 60 dias</p>
                    <p className="text-sm text-blue-800 dark:text-blue-300">Final em {hired ? formatDateBR(addDays(hired, 89)) : '-'}</p>
                  </div>
                </div>
              </div>
            ) : null}
            <div className="grid gap-4 md:grid-cols-3">
              <FormField label="Carteira assinada">
                <YesNo value={draft.formalEmployment} onChange={(v) => set('formalEmployment', v)} />
              </FormField>
              {!draft.formalEmployment ? (
                <>
                  <FormField label="Início sem carteira">
                    <input required type="date" value={draft.unregisteredStartDate} onChange={(e) => set('unregisteredStartDate', e.target.value)} />
                  </FormField>
                  <FormField label="Motivo de estar sem carteira">
                    <select required value={draft.unregisteredReason} onChange={(e) => set('unregisteredReason', e.target.value)}>
                      <option value="">Selecione o motivo</option>
                      {choicesKeeping(unregisteredReasons, initial?.unregisteredReason).map((r) => <option key={r} value={r}>{r}</option>)}
                    </select>
                  </FormField>
                </>
              ) : null}
            </div>
          </Section>

          <Section title="Benefícios" sub="Ajuda de custo ou vale-transporte.">
            <div className="grid gap-4 md:grid-cols-2">
              <FormField label="Recebe ajuda de custo">
                <YesNo
                  value={draft.receivesCostAssistance}
                  onChange={(v) => (v ? patch({ receivesCostAssistance: true, receivesTransit: false, hasSecondCard: false }) : patch({ receivesCostAssistance: false }))}
                />
              </FormField>
              {draft.receivesCostAssistance ? (
                <FormField label="Valor mensal da ajuda de custo (R$)">
                  <input {...moneyFocus} inputMode="numeric" value={draft.costAssistanceAmount} placeholder="Ex.: 300,00" onChange={(e) => set('costAssistanceAmount', maskMoney(e.target.value))} />
                </FormField>
              ) : (
                <FormField label="Recebe vale-transporte">
                  <YesNo
                    value={draft.receivesTransit}
                    onChange={(v) => (v ? patch({ receivesTransit: true, receivesCostAssistance: false, costAssistanceAmount: '' }) : patch({ receivesTransit: false }))}
                  />
                </FormField>
              )}
            </div>
          </Section>

          {benefit ? (
            <Section title="Cartões e recarga">
              <div className="grid gap-4 md:grid-cols-2">
                <FormField label="Tipo do cartão 1">
                  <CardTypeSelect value={draft.cardType} onChange={(v) => set('cardType', v)} />
                </FormField>
                <FormField label={`Valor diário — ${draft.cardType} (R$)`}>
                  <input {...moneyFocus} required inputMode="numeric" value={draft.cardFare} placeholder="Ex.: 12,40" onChange={(e) => set('cardFare', maskMoney(e.target.value))} />
                </FormField>
              </div>
              <label className="mt-4 flex items-center gap-2 text-sm font-semibold text-slate-700">
                <input type="checkbox" checked={draft.hasSecondCard} onChange={(e) => set('hasSecondCard', e.target.checked)} className="h-4 w-4" />
                Este funcionário utiliza um segundo cartão
              </label>
              {draft.hasSecondCard ? (
                <div className="mt-4 grid gap-4 md:grid-cols-2">
                  <FormField label="Tipo do cartão 2">
                    <CardTypeSelect value={draft.secondCardType} onChange={(v) => set('secondCardType', v)} />
                  </FormField>
                  <FormField label={`Valor diário — ${draft.secondCardType} (R$)`}>
                    <input {...moneyFocus} required inputMode="numeric" value={draft.secondCardFare} placeholder="Ex.: 10,50" onChange={(e) => set('secondCardFare', maskMoney(e.target.value))} />
                  </FormField>
                </div>
              ) : null}
              <div className="mt-4 grid gap-4 md:grid-cols-2">
                <RechargeDayPicker
                  selected={day}
                  store={draft.store}
                  occupancy={(d) => occupancy(rows, draft.store, d, editingId)}
                  onSelect={(d) => set('rechargeDay', String(d))}
                />
                <div className="space-y-3">
                  <FormField label="Prazo para liberar o crédito">
                    <select value={draft.advance} onChange={(e) => set('advance', Number(e.target.value))}>
                      {CREDIT_DELAYS.map((n) => <option key={n} value={n}>{n} dias depois</option>)}
                    </select>
                  </FormField>
                  <p className="text-sm text-slate-600">
                    A recarga será feita todo dia {pad2(day)}. O crédito ficará disponível aproximadamente {draft.advance} dias depois.
                  </p>
                  {full ? (
                    <p className="text-sm font-semibold text-red-600">
                      Este dia já possui dois funcionários para a loja {draft.store}. Escolha outro dia.
                    </p>
                  ) : null}
                </div>
              </div>
            </Section>
          ) : null}

          <Section title="Calendário semanal de trabalho" sub="Escolha uma escala pronta ou selecione os dias manualmente.">
            <div className="flex flex-wrap gap-2">
              {scheduleButton('6x1', 'Escala 6x1')}
              {scheduleButton('12x36', 'Escala 12x36')}
              {scheduleButton('Personalizada', 'Personalizada')}
            </div>
            {scheduleType === '12x36' ? (
              <div className="mt-4 max-w-sm">
                <FormField label="Data do primeiro plantão">
                  <input required type="date" value={firstShift} onChange={(e) => setFirstShift(e.target.value)} />
                </FormField>
                <p className="mt-2 text-sm text-slate-500">A partir desta data, o sistema alternará 12 horas de trabalho por 36 horas de descanso.</p>
              </div>
            ) : (
              <div className="mt-4 flex flex-wrap gap-2">
                {WEEKDAY_BUTTONS.map((label, d) => (
                  <button
                    key={label}
                    type="button"
                    aria-pressed={workDays.includes(d)}
                    onClick={() => toggleWeekday(d)}
                    className={`h-10 w-14 rounded-xl border text-sm font-semibold transition ${
                      workDays.includes(d) ? SELECTED_TOGGLE : 'border-slate-200 bg-white text-slate-600 hover:bg-slate-50'
                    }`}
                  >
                    {label}
                  </button>
                ))}
              </div>
            )}
          </Section>

          {benefit ? (
            <section className="rounded-2xl border border-slate-200 bg-slate-50 p-5">
              <div className="grid gap-3 sm:grid-cols-3">
                <Figure label="Dia mensal da recarga" value={`Dia ${pad2(day)}`} note={`Crédito previsto: ${formatShortDate(creditDate)}`} />
                <Figure label="Dias trabalhados" value={`${preview.days} dias`} />
                <Figure label="Gasto diário total" value={formatCurrency(preview.fare1 + preview.fare2)} />
              </div>
              <div className="mt-3 grid gap-3 sm:grid-cols-2">
                <div className="rounded-xl border border-slate-200 bg-white p-3 text-sm">
                  <p className="font-bold text-slate-900">{draft.cardType}</p>
                  <p className="text-slate-600">Por dia: {formatCurrency(preview.fare1)}</p>
                  <p className="text-slate-600">Total mensal: {formatCurrency(preview.amount1)}</p>
                </div>
                {draft.hasSecondCard ? (
                  <div className="rounded-xl border border-slate-200 bg-white p-3 text-sm">
                    <p className="font-bold text-slate-900">{draft.secondCardType}</p>
                    <p className="text-slate-600">Por dia: {formatCurrency(preview.fare2)}</p>
                    <p className="text-slate-600">Total mensal: {formatCurrency(preview.amount2)}</p>
                  </div>
                ) : null}
              </div>
              <div className="mt-3 flex items-center justify-between rounded-xl bg-forest-900 p-4 text-white">
                <span className="text-sm font-semibold">Total geral do mês</span>
                <span className="text-xl font-bold">{formatCurrency(preview.total)}</span>
              </div>
              <p className="mt-2 text-xs text-slate-500">
                Ciclo de {formatDateBR(creditDate)} até {formatDateBR(preview.next)}, considerando somente os dias selecionados.
              </p>
            </section>
          ) : draft.receivesCostAssistance ? (
            <section className="rounded-2xl border border-slate-200 bg-slate-50 p-5">
              <p className="text-xs font-semibold uppercase text-slate-500">Benefício selecionado</p>
              <p className="mt-1 text-lg font-bold text-slate-900">Ajuda de custo</p>
              <p className="text-sm text-slate-500">Este funcionário não utiliza cartão de passagem.</p>
              <div className="mt-3 flex items-center justify-between">
                <span className="text-sm font-semibold text-slate-600">Valor mensal</span>
                <span className="text-xl font-bold text-slate-900">{formatCurrency(parseMoney(draft.costAssistanceAmount))}</span>
              </div>
            </section>
          ) : null}

          <div>
            <div className="flex flex-col-reverse gap-3 sm:flex-row sm:justify-end">
              <button type="button" onClick={close} className="rounded-xl border border-slate-200 bg-white px-5 py-2.5 text-sm font-semibold text-slate-700 hover:bg-slate-50">
                Cancelar
              </button>
              <button
                type="submit"
                disabled={cannotSave}
                className="rounded-xl bg-forest-900 px-5 py-2.5 text-sm font-semibold text-white hover:bg-forest-800 disabled:cursor-not-allowed disabled:opacity-50"
              >
                {creating ? 'Salvar funcionário' : 'Salvar alterações'}
              </button>
            </div>
            {missingLists ? (
              <p className="mt-3 text-right text-sm font-semibold text-red-600">Cadastre pelo menos uma loja e um cargo antes de adicionar o funcionário.</p>
            ) : null}
          </div>
        </form>
      </div>
    </ModalLayer>
  );
}
