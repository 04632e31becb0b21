import { isIsoDate } from '../shared/domain/dates';
import {
  cardDailyFare, costAssistanceAmount, hasSecondCard, receivesCostAssistance, receivesTransitBenefit, secondCardDailyFare, type Employee,
} from '../shared/domain/records';
import { formatCurrency, formatShortDate } from '../shared/domain/format';
import { ModalLayer } from '../shared/ui/ModalLayer';
import { DialogHeader } from '../shared/ui/DialogHeader';
import { situationOf } from './employeeDisplay';

export interface EmployeeSheetModalProps {
  employee: Employee;
  close: () => void;
}

function benefitText(e: Employee): string {
  if (receivesCostAssistance(e)) {
    const amount = costAssistanceAmount(e);
    return amount !== 0 ? `Ajuda de custo · ${formatCurrency(amount)}` : 'Ajuda de custo';
  }
  return e.receivesTransit === false ? 'Sem vale-transporte' : 'Vale-transporte';
}

const shortOr = (date: string | undefined, missing: string) => (isIsoDate(date) ? formatShortDate(date) : missing);

/** Read-only record of one employee. */
export function EmployeeSheetModal({ employee: e, close }: EmployeeSheetModalProps) {
  const items: Array<[string, string]> = [
    ['Nome completo', e.employee],
    ['CPF', e.cpf || 'Não informado'],
    ['Loja', e.store],
    ['Função', e.role],
    ['Data de admissão', shortOr(e.hiredAt, 'Não informada')],
    ['Data de nascimento', shortOr(e.birthDate, 'Não informada')],
    ['Sexo', e.gender || 'Não informado'],
    ['Situação', situationOf(e)],
    ['Carteira', e.formalEmployment === false ? 'Sem carteira assinada' : 'Carteira assinada'],
    ['Benefício', benefitText(e)],
    ['Escala', e.scheduleType || 'Personalizada'],
    ['Prioridade', e.experienceCritical ? 'Crítico' : 'Normal'],
    ['Desligamento', shortOr(e.terminationDate, 'Não informado')],
  ];
  return (
    <ModalLayer labelledBy="employee-sheet-title" onBackdropPress={close} close={close}>
      <div className="fade-in max-h-[90vh] w-full max-w-2xl overflow-auto rounded-3xl bg-white shadow-soft">
        <DialogHeader title={e.employee} sub="Ficha completa do funcionário" titleId="employee-sheet-title" close={close} />
        <div className="p-6">
          <dl className="grid gap-3 sm:grid-cols-2">
            {items.map(([label, value]) => (
              <div key={label} className="rounded-xl bg-slate-50 p-3">
                <dt className="text-xs font-semibold text-slate-500">{label}</dt>
                <dd className="mt-0.5 text-sm font-semibold text-slate-900">{value}</dd>
              </div>
            ))}
          </dl>
          {receivesTransitBenefit(e) ? (
            <div className="mt-4 rounded-2xl border border-slate-200 p-4">
              <p className="text-sm font-bold text-slate-900">Cartões de passagem</p>
              <div className="mt-2 grid gap-3 sm:grid-cols-2">
                <div className="rounded-xl bg-slate-50 p-3 text-sm">
                  <p className="font-semibold text-slate-900">{e.cardType || 'Cartão principal'}</p>
                  <p className="text-slate-600">Custo diário: {formatCurrency(cardDailyFare(e))}</p>
                </div>
                {hasSecondCard(e) ? (
                  <div className="rounded-xl bg-slate-50 p-3 text-sm">
                    <p className="font-semibold text-slate-900">{e.secondCardType}</p>
                    <p className="text-slate-600">Custo diário: {formatCurrency(secondCardDailyFare(e))}</p>
                  </div>
                ) : null}
              </div>
            </div>
          ) : null}
        </div>
      </div>
    </ModalLayer>
  );
}
