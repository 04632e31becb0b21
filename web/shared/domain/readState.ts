// The shared records as the pages read them. Another computer's save, an
// older version, the migrated rows or a hand edit can leave a field of the
// wrong type (`advance: "3"`, `dailyFare: "12,40"`, a numeric `hiredAt`). A
// record is read field by field: a value whose meaning is certain is
// converted, any other wrong value reads as absent, and the record stays on
// every page. What is stored is never changed by reading: a list a page hands
// back gets each stored value back unless the page changed that field. Only
// an entry that is not a record at all (null, a number) is left out of the
// pages, and it is put back at the end of the list.
//
// Reading is memoised by object: a record or list already read is not walked
// again, so the setters can read the previous list on every keystroke.
import type { CompanyCnpjs } from './records';
import { jsonEqual } from './jsonEqual';

type Kind = 'text' | 'number' | 'money' | 'boolean' | 'date' | 'month' | 'dayList';

export interface Shape {
  /** The fields the pages read, with their type; others pass untouched. */
  fields: Record<string, Kind>;
  /** Text fields the pages take for granted: absent or unreadable, they read as the empty text. */
  filled: readonly string[];
}

const INTEGER = /^-?\d+$/;
const DECIMAL = /^-?\d+(\.\d+)?$/;
// pt-BR money as typed: "12,40", "1.234,56", "1234"; a lone "1.234" could be either and is not read.
const MONEY_BR = /^-?(\d+|\d{1,3}(\.\d{3})+)(,\d+)?$/;
const ISO_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
const BR_DATE = /^(\d{2})\/(\d{2})\/(\d{4})$/;
const ISO_MONTH = /^(\d{4})-(\d{2})$/;

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
const daysIn = (year: number, month: number) => (month === 2 && year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0) ? 29 : MONTH_DAYS[month - 1]);
const isDay = (year: number, month: number, day: number) => month >= 1 && month <= 12 && day >= 1 && day <= daysIn(year, month);

const DASH = 45;
/** The number written by `length` ASCII digits from `start`, or -1 when one is not a digit. */
function digitsAt(text: string, start: number, length: number): number {
  let n = 0;
  for (let i = start; i < start + length; i++) {
    const c = text.charCodeAt(i) - 48;
    if (c < 0 || c > 9) return -1;
    n = n * 10 + c;
  }
  return n;
}

function readMoney(text: string): number | undefined {
  const t = text.trim().replace(/^R\$\s*/, '');
  if (MONEY_BR.test(t) && !/^-?\d{1,3}\.\d{3}$/.test(t)) return Number(t.replace(/\./g, '').replace(',', '.'));
  // A decimal point with other than three digits after it is no thousands separator.
  if (DECIMAL.test(t) && !/\.\d{3}$/.test(t)) return Number(t);
  return undefined;
}

const ABSENT = Symbol('absent');
type Read = unknown; // the value the pages see, or ABSENT

/** The value as the pages read it: itself when it fits, a conversion of certain meaning, else absent. */
function readField(value: unknown, kind: Kind): Read {
  if (value === undefined || value === null) return ABSENT;
  switch (kind) {
    case 'text':
      if (typeof value === 'string') return value;
      return typeof value === 'number' && Number.isFinite(value) ? String(value) : ABSENT;
    case 'number':
      if (typeof value === 'number') return Number.isFinite(value) ? value : ABSENT;
      return typeof value === 'string' && DECIMAL.test(value.trim()) ? Number(value.trim()) : ABSENT;
    case 'money':
      if (typeof value === 'number') return Number.isFinite(value) ? value : ABSENT;
      return typeof value === 'string' ? (readMoney(value) ?? ABSENT) : ABSENT;
    case 'boolean':
      if (typeof value === 'boolean') return value;
      return value === 'true' ? true : value === 'false' ? false : ABSENT;
    case 'date': {
      if (typeof value !== 'string') return ABSENT;
      if (value === '') return value;
      if (value.length === 10 && value.charCodeAt(4) === DASH && value.charCodeAt(7) === DASH) {
        // The stored form, read without a match object: thousands of dates per start.
        const year = digitsAt(value, 0, 4);
        const month = digitsAt(value, 5, 2);
        const day = digitsAt(value, 8, 2);
        if (year >= 0 && month >= 0 && day >= 0) return isDay(year, month, day) ? value : ABSENT;
      }
      const iso = ISO_DATE.exec(value);
      if (iso) return isDay(+iso[1], +iso[2], +iso[3]) ? value : ABSENT;
      const br = BR_DATE.exec(value.trim());
      return br && isDay(+br[3], +br[2], +br[1]) ? `${br[3]}-${br[2]}-${br[1]}` : ABSENT;
    }
    case 'month': {
      if (typeof value !== 'string') return ABSENT;
      const m = ISO_MONTH.exec(value);
      return m && +m[2] >= 1 && +m[2] <= 12 ? value : ABSENT;
    }
    case 'dayList': {
      if (!Array.isArray(value)) return ABSENT;
      let converted = false;
      const days: number[] = [];
      for (const d of value) {
        const n = typeof d === 'string' && INTEGER.test(d.trim()) ? Number(d.trim()) : d;
        if (!Number.isInteger(n) || (n as number) < 0 || (n as number) > 6) return ABSENT;
        if (n !== d) converted = true;
        days.push(n as number);
      }
      return converted ? days : value;
    }
  }
}

const fields = (kind: Kind, names: string[]): Record<string, Kind> => Object.fromEntries(names.map((name) => [name, kind]));

export const EMPLOYEE_SHAPE: Shape = {
  fields: {
    ...fields('number', ['id', 'advance', 'experienceDays']),
    ...fields('text', [
      'employee', 'cpf', 'role', 'store', 'phone', 'gender', 'unregisteredReason', 'cardType', 'card', 'secondCardType', 'status', 'scheduleType',
      'employmentStatus',
    ]),
    ...fields('date', [
      'hiredAt', 'birthDate', 'unregisteredStartDate', 'rechargeDate', 'creditDate', 'scheduleStartDate', 'terminationDate', 'noticeStart', 'noticeEnd',
      'terminationSettlementPaidAt',
    ]),
    ...fields('money', ['costAssistanceAmount', 'cardDailyFare', 'secondCardDailyFare', 'dailyFare', 'cardAmount', 'secondCardAmount', 'amount']),
    ...fields('boolean', ['formalEmployment', 'receivesTransit', 'receivesCostAssistance', 'experienceCritical', 'active']),
    workDays: 'dayList',
  },
  filled: ['employee'],
};

export const EVENT_SHAPE: Shape = {
  fields: {
    ...fields('number', ['id', 'employeeId', 'chargedDays']),
    period: 'month',
    ...fields('date', ['scheduledDate', 'completedDate']),
    ...fields('money', ['cardAmount', 'secondCardAmount', 'totalAmount']),
  },
  filled: [],
};

export const OCCURRENCE_SHAPE: Shape = {
  fields: {
    ...fields('number', ['id', 'employeeId', 'hours', 'minutes', 'days']),
    ...fields('date', ['date', 'endDate']),
    ...fields('text', ['type', 'note']),
    amount: 'money',
  },
  filled: ['date', 'type'],
};

export const FINANCIAL_ENTRY_SHAPE: Shape = {
  fields: {
    ...fields('number', ['id', 'employeeId']),
    ...fields('month', ['period', 'noPaymentsFrom']),
    ...fields('money', ['salary', 'advance', 'vacation', 'severance']),
    ...fields('date', ['salaryPaidAt', 'advancePaidAt', 'vacationPaidAt', 'severancePaidAt']),
    noPayments: 'boolean',
  },
  filled: ['period'],
};

export const TAX_GUIDE_SHAPE: Shape = {
  fields: {
    id: 'number',
    period: 'month',
    ...fields('text', ['description', 'category', 'note']),
    ...fields('date', ['dueDate', 'paidAt']),
    amount: 'money',
    paid: 'boolean',
  },
  filled: ['period'],
};

interface RecordRead {
  view: Record<string, unknown>;
  /** The fields whose view differs from what is stored; none when the view is the record itself. */
  changed: readonly string[];
}

const isRecord = (value: unknown): value is Record<string, unknown> => !!value && typeof value === 'object' && !Array.isArray(value);

// Per shape: each record read once; each view made for a record, back to that record.
const recordReads = new WeakMap<Shape, WeakMap<object, RecordRead>>();
const storedOfView = new WeakMap<object, Record<string, unknown>>();

/** A field as read: its name, its kind and whether the pages take it as filled. */
type FieldRead = [string, Kind, boolean];
const fieldLists = new WeakMap<Shape, FieldRead[]>();
function fieldList(shape: Shape): FieldRead[] {
  let list = fieldLists.get(shape);
  if (!list) fieldLists.set(shape, (list = Object.entries(shape.fields).map(([name, kind]): FieldRead => [name, kind, shape.filled.includes(name)])));
  return list;
}

function readRecordOnce(record: Record<string, unknown>, shape: Shape): RecordRead {
  let reads = recordReads.get(shape);
  if (!reads) recordReads.set(shape, (reads = new WeakMap()));
  const known = reads.get(record);
  if (known) return known;
  let view: Record<string, unknown> | null = null;
  const changed: string[] = [];
  for (const [name, kind, filled] of fieldList(shape)) {
    const stored = record[name];
    // Most fields of most records are absent or read as stored.
    if (stored === undefined && !filled) continue;
    let value = readField(stored, kind);
    if (value === ABSENT && filled) value = '';
    if (value === stored) continue;
    view ??= { ...record };
    if (value === ABSENT) delete view[name];
    else view[name] = value;
    changed.push(name);
  }
  const read: RecordRead = view ? { view, changed } : { view: record, changed };
  if (view) storedOfView.set(view, record);
  reads.set(record, read);
  return read;
}

export interface ReadList<T> {
  /** What the pages see; the very list given when every entry reads as stored. */
  readable: T[];
  /** The entries that are not records, in their order; kept aside and put back. */
  unreadable: unknown[];
  /** The records whose view differs from what is stored, by the `id` the pages see. */
  changed: ReadonlyMap<unknown, ChangedRecord>;
}

interface ChangedRecord {
  stored: Record<string, unknown>;
  read: RecordRead;
}

const NOTHING_CHANGED: ReadonlyMap<unknown, ChangedRecord> = new Map();
const listReads = new WeakMap<Shape, WeakMap<unknown[], ReadList<unknown>>>();

export function readRecords<T>(list: unknown, shape: Shape): ReadList<T> {
  if (!Array.isArray(list)) return { readable: [], unreadable: [], changed: NOTHING_CHANGED };
  let reads = listReads.get(shape);
  if (!reads) listReads.set(shape, (reads = new WeakMap()));
  const known = reads.get(list);
  if (known) return known as ReadList<T>;
  let readable: unknown[] | null = null;
  const unreadable: unknown[] = [];
  let changed: Map<unknown, ChangedRecord> | null = null;
  list.forEach((entry: unknown, i) => {
    if (!isRecord(entry)) {
      readable ??= list.slice(0, i);
      unreadable.push(entry);
      return;
    }
    const read = readRecordOnce(entry, shape);
    if (read.view !== entry) {
      readable ??= list.slice(0, i);
      changed ??= new Map();
      const id = read.view.id;
      if (id !== undefined && !changed.has(id)) changed.set(id, { stored: entry, read });
    }
    readable?.push(read.view);
  });
  const out: ReadList<unknown> = { readable: readable ?? list, unreadable, changed: changed ?? NOTHING_CHANGED };
  reads.set(list, out);
  return out as ReadList<T>;
}

const sameRead = (a: unknown, b: unknown) => (a ?? undefined) === (b ?? undefined) || jsonEqual(a, b);

/** A record a page rewrote from a view: the fields it left as they read get their stored values back. */
function restoreUnedited(next: Record<string, unknown>, stored: Record<string, unknown>, read: RecordRead): Record<string, unknown> {
  const out = { ...next };
  for (const name of read.changed) {
    if (!sameRead(next[name], read.view[name])) continue;
    if (stored[name] === undefined) delete out[name];
    else out[name] = stored[name];
  }
  return out;
}

/**
 * The list a page hands back, as it is stored: views the page kept become
 * their stored records again, a record it rewrote keeps the stored values of
 * the fields it did not change, and the entries that are not records follow
 * at the end.
 */
export function putBackRecords<T>(next: T[], previous: ReadList<unknown>): T[] {
  if (!previous.changed.size && !previous.unreadable.length) return next;
  let out: unknown[] | null = null;
  next.forEach((item: unknown, i) => {
    let stored: unknown = item;
    if (isRecord(item)) {
      const original = storedOfView.get(item);
      if (original) stored = original;
      else {
        const match = previous.changed.get(item.id);
        if (match) stored = restoreUnedited(item, match.stored, match.read);
      }
    }
    if (stored !== item) out ??= next.slice(0, i);
    out?.push(stored);
  });
  const kept = out ?? next;
  return (previous.unreadable.length ? [...kept, ...previous.unreadable] : kept) as T[];
}

export interface ReadTexts {
  readable: string[];
  unreadable: unknown[];
}

const textReads = new WeakMap<unknown[], ReadTexts>();

/** A list of names: the texts, and the other entries kept aside to be put back. */
export function readTexts(list: unknown): ReadTexts {
  if (!Array.isArray(list)) return { readable: [], unreadable: [] };
  const known = textReads.get(list);
  if (known) return known;
  const out = list.every((value) => typeof value === 'string')
    ? { readable: list as string[], unreadable: [] }
    : { readable: list.filter((v): v is string => typeof v === 'string'), unreadable: list.filter((v) => typeof v !== 'string') };
  textReads.set(list, out);
  return out;
}

/** A list of names a page hands back, with the entries it could not see put back at the end. */
export function withUnreadable<T>(next: T[], unreadable: unknown[]): T[] {
  return unreadable.length ? [...next, ...(unreadable as T[])] : next;
}

export interface ReadCnpjs {
  readable: CompanyCnpjs;
  /** The stored values whose view differs (a number read as its digits) or that read as absent, by store. */
  changed: Record<string, unknown>;
}

const cnpjReads = new WeakMap<object, ReadCnpjs>();

export function readCnpjs(value: unknown): ReadCnpjs {
  if (!isRecord(value)) return { readable: {}, changed: {} };
  const known = cnpjReads.get(value);
  if (known) return known;
  const entries = Object.entries(value);
  let out: ReadCnpjs;
  if (entries.every(([, cnpj]) => typeof cnpj === 'string')) out = { readable: value as CompanyCnpjs, changed: {} };
  else {
    const readable: CompanyCnpjs = {};
    const changed: Record<string, unknown> = {};
    for (const [store, cnpj] of entries) {
      const read = readField(cnpj, 'text');
      if (read !== cnpj) changed[store] = cnpj;
      if (read !== ABSENT) readable[store] = read as string;
    }
    out = { readable, changed };
  }
  cnpjReads.set(value, out);
  return out;
}

/** The CNPJs a page hands back: a store's stored value stays unless the page changed it. */
export function cnpjsWithUnreadable(next: CompanyCnpjs, previous: ReadCnpjs): CompanyCnpjs {
  const stores = Object.keys(previous.changed);
  if (!stores.length) return next;
  let out: Record<string, unknown> | null = null;
  for (const store of stores) {
    const shown = previous.readable[store];
    // Unchanged: the value shown handed back, or one that could not be shown left out.
    if (next[store] !== shown) continue;
    out ??= { ...next };
    out[store] = previous.changed[store];
  }
  return (out ?? next) as CompanyCnpjs;
}
