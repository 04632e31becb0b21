// The employee form's state, its defaults and drafts, the derived recharge
// dates, the month estimate and the record it writes. No React here.
import {
  addDays, addMonths, clampedDayOfMonth, daysBetween, daysInMonth, isIsoDate, parseIsoDate, weekday,
  type IsoDate,
} from '../shared/domain/dates';
import {
  CREDIT_DELAYS, type CardType, type Employee, type EmploymentStatus, type Gender, type RechargeStatus, type ScheduleType,
} from '../shared/domain/records';
import { moneyInputText, parseMoney } from '../shared/domain/format';
import { inferGenderFromRole } from './genders';

export const RECHARGE_DAY_CAPACITY = 2;

export const BIRTH_IN_FUTURE = 'A data de nascimento não pode ser depois de hoje.';
export const BIRTH_AFTER_HIRING = 'A data de nascimento precisa ser anterior à data de admissão.';
export const HIRING_TOO_FAR = 'A data de admissão não pode passar de um ano a partir de hoje.';

export type DateProblems = Partial<Record<'birthDate' | 'hiredAt', string>>;

/**
 * Dates that cannot be true, with the sentence shown at the field. Only the
 * impossible is refused: a birth date after today or after the admission, an
 * admission more than a year ahead (a contract is signed in advance, not that far).
 */
export function employeeDateProblems(dates: { birthDate: IsoDate; hiredAt: IsoDate }, today: IsoDate): DateProblems {
  const problems: DateProblems = {};
  const birth = isIsoDate(dates.birthDate) ? dates.birthDate : null;
  const hired = isIsoDate(dates.hiredAt) ? dates.hiredAt : null;
  if (birth && daysBetween(today, birth) > 0) problems.birthDate = BIRTH_IN_FUTURE;
  else if (birth && hired && daysBetween(hired, birth) >= 0) problems.birthDate = BIRTH_AFTER_HIRING;
  if (hired && daysBetween(addMonths(today, 12), hired) > 0) problems.hiredAt = HIRING_TOO_FAR;
  return problems;
}
export const DEFAULT_WORK_DAYS = [1, 2, 3, 4, 5];

/**
 * The options of a list select: the register's list, plus the edited
 * employee's own value when it was deleted from the list, so editing never
 * moves him off his store, title or reason.
 */
export function choicesKeeping(list: string[], own: string | undefined): string[] {
  return typeof own === 'string' && own !== '' && !list.includes(own) ? [...list, own] : list;
}

export interface EmployeeFormDraft {
  name: string;
  cpf: string;
  role: string;
  store: string;
  hiredAt: IsoDate;
  birthDate: IsoDate;
  gender: Gender | '';
  formalEmployment: boolean;
  unregisteredStartDate: IsoDate;
  unregisteredReason: string;
  receivesCostAssistance: boolean;
  costAssistanceAmount: string;
  receivesTransit: boolean;
  cardType: CardType;
  cardFare: string;
  hasSecondCard: boolean;
  secondCardType: CardType;
  secondCardFare: string;
  rechargeDay: string;
  advance: number;
  active: boolean;
  employmentStatus: EmploymentStatus;
  experienceCritical: boolean;
  noticeStart: IsoDate;
  noticeEnd: IsoDate;
  terminationDate: IsoDate;
  terminationSettlementPaidAt?: IsoDate;
}

export interface ScheduleState {
  type: ScheduleType;
  firstShift: IsoDate;
  workDays: number[];
}

const moneyText = (value: number | undefined) => (value ? moneyInputText(value) : '');

export function newDraft(today: IsoDate, defaultAdvance: number): EmployeeFormDraft {
  return {
    name: '', cpf: '', role: '', store: '', hiredAt: today, birthDate: '', gender: '',
    formalEmployment: true, unregisteredStartDate: today, unregisteredReason: '',
    receivesCostAssistance: false, costAssistanceAmount: '', receivesTransit: true,
    cardType: 'Rodalto', cardFare: '', hasSecondCard: false, secondCardType: 'Ótimo', secondCardFare: '',
    rechargeDay: String(Number(today.slice(8, 10))), advance: defaultAdvance,
    active: true, employmentStatus: 'Ativo', experienceCritical: false, noticeStart: '', noticeEnd: '', terminationDate: '',
  };
}

export function draftFromEmployee(e: Employee, today: IsoDate): EmployeeFormDraft {
  const cardFare = e.cardDailyFare !== undefined && e.cardDailyFare !== null ? e.cardDailyFare : e.dailyFare;
  const draft: EmployeeFormDraft = {
    name: e.employee ?? '',
    cpf: e.cpf ?? '',
    role: e.role ?? '',
    store: e.store ?? '',
    hiredAt: e.hiredAt || today,
    birthDate: e.birthDate ?? '',
    gender: e.gender || inferGenderFromRole(e.role) || '',
    formalEmployment: e.formalEmployment !== false,
    unregisteredStartDate: e.unregisteredStartDate || e.hiredAt || today,
    unregisteredReason: e.unregisteredReason ?? '',
    receivesCostAssistance: e.receivesCostAssistance === true,
    costAssistanceAmount: moneyText(e.costAssistanceAmount),
    receivesTransit: e.receivesTransit !== false,
    cardType: e.cardType ?? 'Rodalto',
    cardFare: moneyText(cardFare),
    hasSecondCard: e.secondCardType !== undefined && e.secondCardType !== null,
    secondCardType: e.secondCardType ?? 'Ótimo',
    secondCardFare: moneyText(e.secondCardDailyFare),
    rechargeDay: isIsoDate(e.rechargeDate) ? String(Number(e.rechargeDate.slice(8, 10))) : String(Number(today.slice(8, 10))),
    advance: typeof e.advance === 'number' ? e.advance : 3,
    active: e.active !== false,
    employmentStatus: e.employmentStatus ?? (e.active === false ? 'Desligado' : 'Ativo'),
    experienceCritical: e.experienceCritical === true,
    noticeStart: e.noticeStart ?? '',
    noticeEnd: e.noticeEnd ?? '',
    terminationDate: e.terminationDate ?? '',
  };
  if (e.terminationSettlementPaidAt !== undefined) draft.terminationSettlementPaidAt = e.terminationSettlementPaidAt;
  return draft;
}

/** The defaults overlaid field by field with a stored draft; unreadable text is ignored. */
export function overlayDraft(defaults: EmployeeFormDraft, stored: string | null): EmployeeFormDraft {
  if (!stored) return defaults;
  try {
    const value: unknown = JSON.parse(stored);
    if (!value || typeof value !== 'object' || Array.isArray(value)) return defaults;
    const out: Record<string, unknown> = { ...defaults };
    for (const [key, v] of Object.entries(value as Record<string, unknown>)) {
      if (key in defaults && v !== undefined && v !== null) out[key] = v;
    }
    return out as unknown as EmployeeFormDraft;
  } catch {
    return defaults;
  }
}

/** The stored weekday list, else Monday to Friday. */
export function readWorkdaysDraft(stored: string | null): number[] {
  if (!stored) return [...DEFAULT_WORK_DAYS];
  try {
    const value: unknown = JSON.parse(stored);
    if (Array.isArray(value) && value.every((d) => Number.isInteger(d) && d >= 0 && d <= 6)) return value as number[];
  } catch {
    /* defaults below */
  }
  return [...DEFAULT_WORK_DAYS];
}

export function rechargeDayNumber(text: string): number {
  const n = Math.trunc(Number(text));
  return Number.isFinite(n) && n > 0 ? n : 1;
}

/** The recharge day in the current month, clamped to the month's last day. */
export function rechargeDateFor(rechargeDay: string, today: IsoDate): IsoDate {
  return clampedDayOfMonth(today.slice(0, 7), rechargeDayNumber(rechargeDay));
}

export function creditDateFor(rechargeDate: IsoDate, advance: number): IsoDate {
  return addDays(rechargeDate, advance);
}

export interface RechargePreview {
  days: number;
  fare1: number;
  fare2: number;
  amount1: number;
  amount2: number;
  total: number;
  next: IsoDate;
}

/** Whether a day of the cycle is worked. "12x36" alternates from the first shift, also backwards. */
export function isWorkDay(day: IsoDate, schedule: ScheduleState): boolean {
  if (schedule.type === '12x36') {
    if (!isIsoDate(schedule.firstShift)) return false;
    return Math.abs(daysBetween(schedule.firstShift, day)) % 2 === 0;
  }
  return schedule.workDays.includes(weekday(day));
}

/** The estimate of one month: from the credit date to the same day a month later (excluded). */
export function rechargePreview(creditDate: IsoDate, schedule: ScheduleState, cardFare: string, secondCardFare: string, hasSecond: boolean): RechargePreview {
  const fare1 = parseMoney(cardFare);
  const fare2 = hasSecond ? parseMoney(secondCardFare) : 0;
  const next = addMonths(creditDate, 1);
  let days = 0;
  const length = daysBetween(creditDate, next);
  for (let i = 0; i < length; i += 1) if (isWorkDay(addDays(creditDate, i), schedule)) days += 1;
  return { days, fare1, fare2, amount1: days * fare1, amount2: days * fare2, total: days * (fare1 + fare2), next };
}

/**
 * How many people of the store already take a recharge day: distinct names,
 * the edited employee left out, terminated employees and those without the
 * benefit included.
 */
export function occupancy(rows: Employee[], store: string, day: number, editingId: number | null): number {
  const names = new Set<string>();
  for (const e of rows) {
    if (editingId !== null && e.id === editingId) continue;
    if (e.store !== store) continue;
    const p = parseIsoDate(e.rechargeDate);
    if (p && p.day === day) names.add(e.employee);
  }
  return names.size;
}

export function isFullDay(rows: Employee[], store: string, day: number, editingId: number | null): boolean {
  return !!store && occupancy(rows, store, day, editingId) >= RECHARGE_DAY_CAPACITY;
}

export function rechargeStatusFor(rechargeDate: IsoDate, today: IsoDate, previous: RechargeStatus | undefined): RechargeStatus {
  if (previous === 'Recarregado') return 'Recarregado';
  if (rechargeDate < today) return 'Atrasado';
  if (rechargeDate === today) return 'Pendente';
  return 'Próximo';
}

export const receivesBenefit = (d: EmployeeFormDraft) => d.receivesTransit && !d.receivesCostAssistance;

/**
 * The recharge date to store. When an edited employee keeps the day he had and
 * that day does not exist in the current month (31 in a 30-day month), the
 * stored date stays, so that the monthly day is not moved by an edit.
 */
export function storedRechargeDate(draft: EmployeeFormDraft, initial: Employee | null, today: IsoDate): IsoDate {
  const shown = rechargeDateFor(draft.rechargeDay, today);
  if (!initial || !isIsoDate(initial.rechargeDate)) return shown;
  const storedDay = Number(initial.rechargeDate.slice(8, 10));
  const p = parseIsoDate(today)!;
  if (rechargeDayNumber(draft.rechargeDay) === storedDay && storedDay > daysInMonth(p.year, p.month)) return initial.rechargeDate;
  return shown;
}

export function buildEmployeeRecord(
  draft: EmployeeFormDraft, schedule: ScheduleState, initial: Employee | null, today: IsoDate, nowMs: number,
): Employee {
  const rechargeDate = storedRechargeDate(draft, initial, today);
  const advance = (CREDIT_DELAYS as readonly number[]).includes(draft.advance) ? draft.advance : 3;
  const preview = rechargePreview(
    creditDateFor(rechargeDateFor(draft.rechargeDay, today), advance), schedule, draft.cardFare, draft.secondCardFare, draft.hasSecondCard,
  );
  const benefitTransit = draft.receivesCostAssistance ? false : draft.receivesTransit;
  const record: Employee = {
    ...(initial ?? {}),
    id: initial ? initial.id : nowMs,
    employee: draft.name,
    cpf: draft.cpf,
    role: draft.role,
    store: draft.store,
    phone: initial?.phone ?? '',
    hiredAt: draft.hiredAt,
    birthDate: draft.birthDate,
    gender: draft.gender || undefined,
    formalEmployment: draft.formalEmployment,
    unregisteredStartDate: draft.formalEmployment ? undefined : draft.unregisteredStartDate,
    unregisteredReason: draft.formalEmployment ? undefined : draft.unregisteredReason,
    receivesTransit: benefitTransit,
    receivesCostAssistance: benefitTransit ? false : draft.receivesCostAssistance,
    costAssistanceAmount: draft.receivesCostAssistance ? parseMoney(draft.costAssistanceAmount) : 0,
    cardType: draft.cardType,
    card: '',
    cardDailyFare: preview.fare1,
    cardAmount: preview.amount1,
    secondCardType: draft.hasSecondCard ? draft.secondCardType : undefined,
    secondCardDailyFare: draft.hasSecondCard ? preview.fare2 : undefined,
    secondCardAmount: draft.hasSecondCard ? preview.amount2 : undefined,
    secondCard: undefined,
    dailyFare: preview.fare1 + preview.fare2,
    amount: preview.total,
    rechargeDate,
    creditDate: creditDateFor(rechargeDate, advance),
    advance,
    status: rechargeStatusFor(rechargeDateFor(draft.rechargeDay, today), today, initial?.status),
    scheduleType: schedule.type,
    scheduleStartDate: schedule.firstShift,
    workDays: schedule.workDays,
    active: draft.employmentStatus === 'Desligado' ? false : draft.active,
    employmentStatus: draft.employmentStatus,
    experienceCritical: draft.experienceCritical,
    noticeStart: draft.noticeStart,
    noticeEnd: draft.noticeEnd,
    terminationDate: draft.terminationDate,
    terminationSettlementPaidAt: draft.terminationSettlementPaidAt,
    experienceDays: 90,
    priorityTerminationDate: undefined,
  };
  // Absent fields are left out of the record, not stored as undefined.
  for (const key of Object.keys(record)) if (record[key] === undefined) delete record[key];
  return record;
}
