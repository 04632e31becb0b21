// Business records as they are stored and sent. Records are plain JSON
// objects: readers apply the absent-value rules below and every field a
// reader does not know is carried along when the record is rewritten (spread
// the old record, then set the changed fields).

import type { IsoDate, IsoMonth } from './dates';

export const OCCURRENCE_TYPES = ['Falta', 'Atestado', 'Atraso', 'Aviso', 'Férias', 'Feriado trabalhado', 'Vale'] as const;
export type OccurrenceType = (typeof OCCURRENCE_TYPES)[number];

export const RECHARGE_STATUSES = ['Pendente', 'Recarregado', 'Recarregado atrasado', 'Atrasado', 'Próximo'] as const;
export type RechargeStatus = (typeof RECHARGE_STATUSES)[number];

export const EMPLOYMENT_STATUSES = ['Ativo', 'Desligado'] as const;
export type EmploymentStatus = (typeof EMPLOYMENT_STATUSES)[number];

export const GENDERS = ['Masculino', 'Feminino'] as const;
export type Gender = (typeof GENDERS)[number];

export const SCHEDULE_TYPES = ['6x1', '12x36', 'Personalizada'] as const;
export type ScheduleType = (typeof SCHEDULE_TYPES)[number];

export const CARD_TYPES = ['Rodalto', 'Ótimo', 'Outro'] as const;
export type CardType = (typeof CARD_TYPES)[number];

export const CREDIT_DELAYS = [2, 3, 4, 5] as const;
export type CreditDelay = (typeof CREDIT_DELAYS)[number];
export const DEFAULT_CREDIT_DELAY: CreditDelay = 3;

export interface Employee {
  id: number;
  employee: string;
  cpf?: string;
  role: string;
  store: string;
  phone?: string;
  hiredAt: IsoDate;
  birthDate?: IsoDate;
  gender?: Gender;
  formalEmployment?: boolean;
  unregisteredStartDate?: IsoDate;
  unregisteredReason?: string;
  receivesTransit?: boolean;
  receivesCostAssistance?: boolean;
  costAssistanceAmount?: number;
  cardType?: CardType;
  card?: string;
  cardDailyFare?: number;
  secondCardType?: CardType;
  secondCardDailyFare?: number;
  dailyFare?: number;
  rechargeDate?: IsoDate;
  advance?: number;
  creditDate?: IsoDate;
  cardAmount?: number;
  secondCardAmount?: number;
  amount?: number;
  status?: RechargeStatus;
  scheduleType?: ScheduleType;
  scheduleStartDate?: IsoDate;
  workDays?: number[];
  experienceDays?: number;
  experienceCritical?: boolean;
  active?: boolean;
  employmentStatus?: EmploymentStatus;
  terminationDate?: IsoDate;
  noticeStart?: IsoDate;
  noticeEnd?: IsoDate;
  terminationSettlementPaidAt?: IsoDate;
  [unknownField: string]: unknown;
}

export interface RechargeEvent {
  id: number;
  employeeId: number;
  period: IsoMonth;
  scheduledDate: IsoDate;
  completedDate: IsoDate;
  chargedDays?: number;
  cardAmount?: number;
  secondCardAmount?: number;
  totalAmount?: number;
  [unknownField: string]: unknown;
}

/** A row of a month's recharge plan; computed, never stored. */
export interface PlannedRecharge extends Employee {
  rechargeDate: IsoDate;
  creditDate: IsoDate;
  status: RechargeStatus;
  completedDate?: IsoDate;
  periodCompletionId?: number;
  /** Days paid by the month's event; absent while the month has none. */
  chargedDays?: number;
  cardAmount: number;
  secondCardAmount?: number;
  amount: number;
  /** The employee's own recharge day of the month (1–31); `rechargeDate` is that day clamped to the month. */
  fixedDay?: number;
}

/** A row of the older one-row-per-month format, read only by the migration. */
export interface LegacyRechargeRow extends Partial<Employee> {
  id: number;
  rechargeDate?: IsoDate;
  completedDate?: IsoDate;
  sourceRechargeId?: number;
  periodCompletionId?: number;
}

export interface Occurrence {
  id: number;
  employeeId: number;
  date: IsoDate;
  type: OccurrenceType;
  endDate?: IsoDate;
  hours?: number;
  minutes?: number;
  days?: number;
  amount?: number;
  note?: string;
  [unknownField: string]: unknown;
}

export interface FinancialEntry {
  id: number;
  employeeId: number;
  period: IsoMonth;
  salary: number;
  advance: number;
  vacation: number;
  severance: number;
  salaryPaidAt?: IsoDate;
  advancePaidAt?: IsoDate;
  vacationPaidAt?: IsoDate;
  severancePaidAt?: IsoDate;
  noPayments?: boolean;
  noPaymentsFrom?: IsoMonth;
  [unknownField: string]: unknown;
}

export interface TaxGuide {
  id: number;
  period: IsoMonth;
  description: string;
  category: string;
  dueDate: IsoDate;
  amount: number;
  paid: boolean;
  paidAt?: IsoDate;
  note?: string;
  [unknownField: string]: unknown;
}

export type CompanyCnpjs = Record<string, string>;

// ---- absent-value reads -------------------------------------------------

export const isFormallyEmployed = (e: Employee) => e.formalEmployment !== false;
export const receivesTransit = (e: Employee) => e.receivesTransit !== false;
export const receivesCostAssistance = (e: Employee) => e.receivesCostAssistance === true;
/** The transport benefit: transit on and no cost assistance instead. */
export const receivesTransitBenefit = (e: Employee) => receivesTransit(e) && !receivesCostAssistance(e);
export const costAssistanceAmount = (e: Employee) => num(e.costAssistanceAmount);
export const cardDailyFare = (e: Employee) => {
  if (e.cardDailyFare !== undefined && e.cardDailyFare !== null) return num(e.cardDailyFare);
  return num(e.dailyFare);
};
export const hasSecondCard = (e: Employee) => e.secondCardType !== undefined && e.secondCardType !== null;
export const secondCardDailyFare = (e: Employee) => num(e.secondCardDailyFare);
export const workDaysOf = (e: Employee): number[] => (Array.isArray(e.workDays) ? e.workDays : [1, 2, 3, 4, 5]);
export const isExperienceCritical = (e: Employee) => e.experienceCritical === true;
export const isActiveFlag = (e: Employee) => e.active !== false;
export const employmentStatusOf = (e: Employee): EmploymentStatus =>
  e.employmentStatus ?? (e.active === false ? 'Desligado' : 'Ativo');
/** A sick note without a number of days counts as one day. */
export const sickNoteDays = (o: Occurrence) => (o.days ? o.days : 1);

/** The occurrences of each employee, in the order given: one pass, for pages that list thousands of employees. */
export function occurrencesByEmployee(occurrences: readonly Occurrence[]): ReadonlyMap<unknown, Occurrence[]> {
  const byEmployee = new Map<unknown, Occurrence[]>();
  for (const o of occurrences) {
    const own = byEmployee.get(o.employeeId);
    if (own) own.push(o);
    else byEmployee.set(o.employeeId, [o]);
  }
  return byEmployee;
}

function num(value: unknown): number {
  const n = typeof value === 'number' ? value : Number(value ?? 0);
  return Number.isFinite(n) ? n : 0;
}

/** Accent- and case-insensitive form of a text for searches. */
export function searchFold(text: string): string {
  return String(text ?? '').normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
}

/** Whether a record's CPF has digits: records of one person are matched by them. */
export function cpfDigits(cpf: string | undefined): string {
  return String(cpf ?? '').replace(/\D/g, '');
}
