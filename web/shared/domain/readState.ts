// The shared records as the pages may read them. Another computer's save, an
// older version or a hand edit can leave a list holding null or a record with
// a field of the wrong type; one such record must not take every page down.
// Pages see only the records they can read; the others are kept as they are
// and go back into every list the pages hand back, so nothing is lost.
import type { CompanyCnpjs } from './records';

type Kind = 'string' | 'number' | 'boolean' | 'dayList';

export interface Shape {
  /** Fields every record has, with their type. */
  required: Record<string, Kind>;
  /** Fields that may be absent (or null); when present they have this type. */
  optional: Record<string, Kind>;
}

const fits = (value: unknown, kind: Kind): boolean => {
  switch (kind) {
    case 'string':
      return typeof value === 'string';
    case 'number':
      return typeof value === 'number' && Number.isFinite(value);
    case 'boolean':
      return typeof value === 'boolean';
    case 'dayList':
      return Array.isArray(value) && value.every((d) => Number.isInteger(d) && d >= 0 && d <= 6);
  }
};

const kinds = (kind: Kind, names: string[]): Record<string, Kind> => Object.fromEntries(names.map((name) => [name, kind]));

export const EMPLOYEE_SHAPE: Shape = {
  required: { id: 'number', employee: 'string' },
  optional: {
    ...kinds('string', [
      'cpf', 'role', 'store', 'phone', 'hiredAt', 'birthDate', 'gender', 'unregisteredStartDate', 'unregisteredReason', 'cardType', 'card',
      'secondCardType', 'rechargeDate', 'creditDate', 'status', 'scheduleType', 'scheduleStartDate', 'employmentStatus', 'terminationDate',
      'noticeStart', 'noticeEnd', 'terminationSettlementPaidAt',
    ]),
    ...kinds('number', [
      'costAssistanceAmount', 'cardDailyFare', 'secondCardDailyFare', 'dailyFare', 'advance', 'cardAmount', 'secondCardAmount', 'amount',
      'experienceDays',
    ]),
    ...kinds('boolean', ['formalEmployment', 'receivesTransit', 'receivesCostAssistance', 'experienceCritical', 'active']),
    workDays: 'dayList',
  },
};

export const EVENT_SHAPE: Shape = {
  required: { id: 'number', employeeId: 'number' },
  optional: {
    ...kinds('string', ['period', 'scheduledDate', 'completedDate']),
    ...kinds('number', ['chargedDays', 'cardAmount', 'secondCardAmount', 'totalAmount']),
  },
};

export const OCCURRENCE_SHAPE: Shape = {
  required: { id: 'number', employeeId: 'number', date: 'string', type: 'string' },
  optional: { ...kinds('string', ['endDate', 'note']), ...kinds('number', ['hours', 'minutes', 'days', 'amount']) },
};

export const FINANCIAL_ENTRY_SHAPE: Shape = {
  required: { id: 'number', employeeId: 'number', period: 'string' },
  optional: {
    ...kinds('number', ['salary', 'advance', 'vacation', 'severance']),
    ...kinds('string', ['salaryPaidAt', 'advancePaidAt', 'vacationPaidAt', 'severancePaidAt', 'noPaymentsFrom']),
    noPayments: 'boolean',
  },
};

export const TAX_GUIDE_SHAPE: Shape = {
  required: { id: 'number', period: 'string' },
  optional: {
    ...kinds('string', ['description', 'category', 'dueDate', 'paidAt', 'note']),
    amount: 'number',
    paid: 'boolean',
  },
};

export function isReadable(value: unknown, shape: Shape): boolean {
  if (!value || typeof value !== 'object' || Array.isArray(value)) return false;
  const record = value as Record<string, unknown>;
  for (const [name, kind] of Object.entries(shape.required)) if (!fits(record[name], kind)) return false;
  for (const [name, kind] of Object.entries(shape.optional)) {
    const field = record[name];
    if (field !== undefined && field !== null && !fits(field, kind)) return false;
  }
  return true;
}

export interface ReadList<T> {
  /** What the pages see; the very list given when every entry is readable. */
  readable: T[];
  /** The entries left out, in their order. */
  unreadable: unknown[];
}

function split<T>(list: unknown, accepts: (value: unknown) => boolean): ReadList<T> {
  if (!Array.isArray(list)) return { readable: [], unreadable: [] };
  if (list.every(accepts)) return { readable: list as T[], unreadable: [] };
  const readable: T[] = [];
  const unreadable: unknown[] = [];
  for (const entry of list) (accepts(entry) ? readable : unreadable).push(entry);
  return { readable, unreadable };
}

export const readRecords = <T>(list: unknown, shape: Shape): ReadList<T> => split<T>(list, (value) => isReadable(value, shape));
export const readTexts = (list: unknown): ReadList<string> => split<string>(list, (value) => typeof value === 'string');

/** A list a page hands back, with the entries it could not see put back at the end. */
export function withUnreadable<T>(next: T[], unreadable: unknown[]): T[] {
  return unreadable.length ? [...next, ...(unreadable as T[])] : next;
}

export interface ReadCnpjs {
  readable: CompanyCnpjs;
  unreadable: Record<string, unknown>;
}

export function readCnpjs(value: unknown): ReadCnpjs {
  if (!value || typeof value !== 'object' || Array.isArray(value)) return { readable: {}, unreadable: {} };
  const entries = Object.entries(value as Record<string, unknown>);
  if (entries.every(([, cnpj]) => typeof cnpj === 'string')) return { readable: value as CompanyCnpjs, unreadable: {} };
  const readable: CompanyCnpjs = {};
  const unreadable: Record<string, unknown> = {};
  for (const [store, cnpj] of entries) {
    if (typeof cnpj === 'string') readable[store] = cnpj;
    else unreadable[store] = cnpj;
  }
  return { readable, unreadable };
}

/** The CNPJs a page hands back, with the unreadable ones of stores it did not set kept. */
export function cnpjsWithUnreadable(next: CompanyCnpjs, unreadable: Record<string, unknown>): CompanyCnpjs {
  const kept = Object.entries(unreadable).filter(([store]) => !(store in next));
  return kept.length ? ({ ...Object.fromEntries(kept), ...next } as CompanyCnpjs) : next;
}

export function unreadableNotice(count: number): string {
  return count === 1
    ? 'Um registro dos dados compartilhados não pôde ser lido e não aparece nas páginas. Ele foi mantido sem alteração.'
    : `${count} registros dos dados compartilhados não puderam ser lidos e não aparecem nas páginas. Eles foram mantidos sem alteração.`;
}
