// The recording form: its fields, its checks and the record it builds.
import { type Employee, type Occurrence, type OccurrenceType } from '../../shared/domain/records';
import { parseMoney } from '../../shared/domain/format';
import type { IsoDate } from '../../shared/domain/dates';

export interface OccurrenceForm {
  employeeId: string;
  date: IsoDate;
  type: OccurrenceType;
  endDate: string;
  hours: string;
  minutes: string;
  days: string;
  amount: string;
}

export function initialForm(today: IsoDate): OccurrenceForm {
  return { employeeId: '', date: today, type: 'Falta', endDate: '', hours: '', minutes: '', days: '', amount: '' };
}

/** After recording: employee, date and type stay so the next one can follow at once. */
export function keepForNext(form: OccurrenceForm): OccurrenceForm {
  return { ...form, endDate: '', hours: '', minutes: '', days: '', amount: '' };
}

export const ALERTS = {
  noEmployee: 'Selecione o funcionário e informe a data.',
  noDays: 'Informe pelo menos 1 dia de atestado.',
  noAmount: 'Informe um valor de vale maior que zero.',
  noDelay: 'Informe as horas ou os minutos de atraso.',
} as const;

export const hasEndDate = (type: OccurrenceType) => type === 'Aviso' || type === 'Férias';

const numberOrZero = (text: string) => (text.trim() === '' ? 0 : Number(text));

/**
 * The new record, or the alert that stops it. Only an employee the picker
 * offers counts as chosen.
 */
export function buildOccurrence(
  form: OccurrenceForm,
  offered: Employee[],
  now: number,
): { record: Occurrence } | { alert: string } {
  const employee = offered.find((e) => String(e.id) === form.employeeId);
  if (!employee || !form.date) return { alert: ALERTS.noEmployee };
  const record: Occurrence = { id: now, employeeId: employee.id, date: form.date, type: form.type, note: '' };
  switch (form.type) {
    case 'Atestado': {
      const days = Number(form.days);
      // NaN fails as well: a record never carries an unreadable number of days.
      if (!(days >= 1)) return { alert: ALERTS.noDays };
      record.days = days;
      break;
    }
    case 'Vale': {
      const amount = parseMoney(form.amount);
      if (!(amount > 0)) return { alert: ALERTS.noAmount };
      record.amount = amount;
      break;
    }
    case 'Atraso': {
      // Either field may stay empty (45 minutes need no hours), but one must say how late.
      const hours = numberOrZero(form.hours);
      const minutes = numberOrZero(form.minutes);
      if (!(hours >= 0 && minutes >= 0 && hours + minutes > 0)) return { alert: ALERTS.noDelay };
      record.hours = hours;
      record.minutes = minutes;
      break;
    }
    case 'Aviso':
    case 'Férias':
      if (form.endDate) record.endDate = form.endDate;
      break;
  }
  return { record };
}
