// The state of the administrative document pages. One value for all five
// pages, so moving among them keeps what was typed; leaving the module drops it.
import { currentMonth, firstDayOfMonth, lastDayOfMonth, todayIso, type IsoDate } from '../shared/domain/dates';
import type { Gender } from '../shared/domain/records';
import type { PersonSource } from './person';
import type { ReceiptFigures, ReceiptKind } from './receipt';
import { DEFAULT_WARNING_REASON } from './warning';

export interface FormPreview {
  title: string;
  url: string;
}

export interface ReceiptPersonState {
  source: PersonSource;
  employeeId: string;
  manualName: string;
  manualCpf: string;
  company: string;
  receiptDate: IsoDate;
}

/** The salary and advance receipts' own fields: their figures without the kind. */
export type PayState = Omit<ReceiptFigures, 'kind'>;

export interface SimpleState {
  amountText: string;
  reference: string;
  improving: boolean;
}

export interface WarningState {
  source: PersonSource;
  employeeId: string;
  manualName: string;
  manualCpf: string;
  manualGender: Gender | '';
  issueDate: IsoDate;
  offenceDates: string[];
  description: string;
  reason: string;
  creating: boolean;
  improving: boolean;
}

export interface AdministrativeState {
  kind: ReceiptKind;
  receipt: ReceiptPersonState;
  pay: PayState;
  simple: SimpleState;
  warning: WarningState;
  preview: FormPreview | null;
}

export function initialAdministrativeState(now: Date = new Date()): AdministrativeState {
  const today = todayIso(now);
  const month = currentMonth(now);
  return {
    kind: 'salary',
    receipt: { source: 'registered', employeeId: '', manualName: '', manualCpf: '', company: '', receiptDate: today },
    pay: {
      month,
      periodStart: firstDayOfMonth(month),
      periodEnd: lastDayOfMonth(month),
      dayMode: 'worked',
      dayCount: '30',
      grossText: '',
      advanceText: '',
      additions: [],
      discounts: [],
    },
    simple: { amountText: '', reference: '', improving: false },
    warning: {
      source: 'registered',
      employeeId: '',
      manualName: '',
      manualCpf: '',
      manualGender: '',
      issueDate: today,
      offenceDates: [today],
      description: '',
      reason: DEFAULT_WARNING_REASON,
      creating: false,
      improving: false,
    },
    preview: null,
  };
}

type Part = 'receipt' | 'pay' | 'simple' | 'warning';
export type Patch = <K extends Part>(part: K, change: Partial<AdministrativeState[K]> | ((current: AdministrativeState[K]) => Partial<AdministrativeState[K]>)) => void;
