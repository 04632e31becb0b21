// Recharge statuses: how a plan row's status follows from its dates, and the
// one colour each status keeps wherever it is shown.

import type { IsoDate } from '../shared/domain/dates';
import type { RechargeStatus } from '../shared/domain/records';

export const RECHARGE_STATUS_STYLES: Record<RechargeStatus, string> = {
  Pendente: 'bg-amber-50 text-amber-700 border-amber-200',
  Recarregado: 'bg-emerald-50 text-emerald-700 border-emerald-200',
  'Recarregado atrasado': 'bg-orange-50 text-orange-700 border-orange-200',
  Atrasado: 'bg-red-50 text-red-700 border-red-200',
  Próximo: 'bg-blue-50 text-blue-700 border-blue-200',
};

/** The status of a planned day, given the day it was recharged (if it was) and the reference day. */
export function rechargeStatus(plannedDay: IsoDate, completedDate: IsoDate | undefined, referenceDate: IsoDate): RechargeStatus {
  if (completedDate) return completedDate > plannedDay ? 'Recarregado atrasado' : 'Recarregado';
  if (plannedDay < referenceDate) return 'Atrasado';
  if (plannedDay === referenceDate) return 'Pendente';
  return 'Próximo';
}

export function isRecharged(status: RechargeStatus | undefined): boolean {
  return status === 'Recarregado' || status === 'Recarregado atrasado';
}

/** Rows that need attention: late or due on the reference day, not yet recharged. */
export function rechargeAlertCount(rows: Array<{ status?: RechargeStatus }>): number {
  let n = 0;
  for (const row of rows) if (row.status === 'Atrasado' || row.status === 'Pendente') n += 1;
  return n;
}
