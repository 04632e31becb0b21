// Changes of the employee list made by the frame's callbacks: save from the
// form, the "Crítico" flag, a termination and its revert. Each returns a new
// list and leaves every other record as it was.
import { noonLocal, type IsoDate } from '../shared/domain/dates';
import type { Employee } from '../shared/domain/records';
import { changesOver } from '../shared/domain/formChanges';

/**
 * An edited record goes back in its place as the fields the form changed
 * (against `opened`, the record the form was opened with) over the stored
 * one, so what changed under the open form stays; a new one goes first.
 */
export function saveEmployeeInList(list: Employee[], record: Employee, opened: Employee | null): Employee[] {
  if (opened && list.some((e) => e.id === record.id)) return list.map((e) => (e.id === record.id ? changesOver(opened, record, e) : e));
  return [record, ...list];
}

export function toggleCriticalInList(list: Employee[], employee: Employee): Employee[] {
  return list.map((e) => (e.id === employee.id ? { ...e, experienceCritical: !(e.experienceCritical === true) } : e));
}

function withoutSettlement(e: Employee): Employee {
  const { terminationSettlementPaidAt: _paid, ...rest } = e;
  return rest as Employee;
}

/**
 * Records a termination. The record stays "Ativo" while noon of the termination
 * day still lies ahead of the moment of confirming; from that day on the date
 * alone decides (see isTerminated).
 */
export function dismissInList(
  list: Employee[], employee: Employee, terminationDate: IsoDate, withNotice: boolean, noticeStart: IsoDate, noticeEnd: IsoDate, now: Date,
): Employee[] {
  const stillAhead = noonLocal(terminationDate).getTime() > now.getTime();
  return list.map((e) =>
    e.id === employee.id
      ? {
          ...withoutSettlement(e),
          terminationDate,
          active: stillAhead,
          employmentStatus: stillAhead ? 'Ativo' : 'Desligado',
          noticeStart: withNotice ? noticeStart : '',
          noticeEnd: withNotice ? noticeEnd : '',
          experienceCritical: false,
        }
      : e,
  );
}

/** Reverts a termination; the "Crítico" flag and the payroll entries stay as they are. */
export function restoreInList(list: Employee[], employee: Employee): Employee[] {
  return list.map((e) =>
    e.id === employee.id
      ? { ...withoutSettlement(e), active: true, employmentStatus: 'Ativo', terminationDate: '', noticeStart: '', noticeEnd: '' }
      : e,
  );
}
