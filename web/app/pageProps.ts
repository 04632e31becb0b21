// What the frame hands to each page: data slices and change callbacks. Pages
// never read business data from storage themselves. An absent callback means
// the user may not do that (operators get no editing callbacks).

import type { CompanyCnpjs, Employee, FinancialEntry, Occurrence, PlannedRecharge, RechargeEvent, TaxGuide } from './domain/records';
import type { IsoDate, IsoMonth } from './domain/dates';

export type Setter<T> = (value: T) => void;

export interface SettingsPageProps {
  positions: string[];
  setPositions: Setter<string[]>;
  unregisteredReasons: string[];
  setUnregisteredReasons: Setter<string[]>;
  stores: string[];
  setStores: Setter<string[]>;
  rows: Employee[];
  setRows: Setter<Employee[]>;
  financialEntries: FinancialEntry[];
  setFinancialEntries: Setter<FinancialEntry[]>;
  financialPeriod: IsoMonth;
  setFinancialPeriod: Setter<IsoMonth>;
  companyCnpjs: CompanyCnpjs;
  setCompanyCnpjs: Setter<CompanyCnpjs>;
}

export interface EmployeesPageProps {
  rows: Employee[];
  readOnly: boolean;
  openForm?: () => void;
  toggleCritical?: (employee: Employee) => void;
  manage?: (employee: Employee) => void;
  dismiss?: (employee: Employee, terminationDate: IsoDate, withNotice: boolean, noticeStart: IsoDate, noticeEnd: IsoDate) => void;
}

export interface AdministrativeDocumentsPageProps {
  page: string;
  employees: Employee[];
  companies: string[];
  companyCnpjs: CompanyCnpjs;
  financialEntries: FinancialEntry[];
}

export interface FinancialReportsPageProps {
  employees: Employee[];
  entries: FinancialEntry[];
  period: IsoMonth;
  setPeriod: Setter<IsoMonth>;
}

export interface FinancialRegistrationsPageProps {
  employees: Employee[];
  entries: FinancialEntry[];
  setEntries: Setter<FinancialEntry[]>;
  period: IsoMonth;
  setPeriod: Setter<IsoMonth>;
  /** The settings tab's form: the employees hidden from the payroll entries. */
  showHidden?: boolean;
}

export interface AttendanceBonusPageProps {
  employees: Employee[];
  occurrences: Occurrence[];
  period: IsoMonth;
  setPeriod: Setter<IsoMonth>;
}

export interface TaxGuidesPageProps {
  entries: TaxGuide[];
  setEntries: Setter<TaxGuide[]>;
  companies: string[];
  period: IsoMonth;
  setPeriod: Setter<IsoMonth>;
}

export interface FinanceDashboardPageProps {
  employees: Employee[];
  entries: FinancialEntry[];
  setEntries: Setter<FinancialEntry[]>;
  period: IsoMonth;
  setPeriod: Setter<IsoMonth>;
}

export interface PeopleOverviewPageProps {
  rows: Employee[];
  occurrences: Occurrence[];
  financialEntries: FinancialEntry[];
  onEdit?: (employee: Employee) => void;
  onSettlementChange?: (employeeId: number, paidAt: IsoDate) => void;
}

export interface OccurrencesPageProps {
  employees: Employee[];
  items: Occurrence[];
  setItems: Setter<Occurrence[]>;
  readOnly: boolean;
  /** Everyone the filters admit, terminated ones too: a month's documents list who was employed then. */
  filteredEmployees?: Employee[];
}

export interface HrReportsPageProps {
  employees: Employee[];
  occurrences: Occurrence[];
}

export interface TransitOverviewPageProps {
  rows: PlannedRecharge[];
  onMark: (row: PlannedRecharge) => void;
  referenceDate: IsoDate;
  openForm?: () => void;
}

export interface RechargeHistoryPageProps {
  employees: Employee[];
  events: RechargeEvent[];
  planned: PlannedRecharge[];
  onMark: (row: PlannedRecharge) => void;
  onManual: (employee: Employee) => void;
  onEdit: (employee: Employee, event: RechargeEvent) => void;
  onDelete: (event: RechargeEvent) => void;
}

export interface RechargeCalendarPageProps {
  rows: PlannedRecharge[];
  period: IsoMonth;
  setPeriod: Setter<IsoMonth>;
}

export interface TransitReportsPageProps {
  rows: PlannedRecharge[];
}

export interface EmployeeFormModalProps {
  close: () => void;
  add: (record: Employee) => void;
  stores: string[];
  positions: string[];
  unregisteredReasons: string[];
  initial: Employee | null;
  rows: Employee[];
}

/** The row a recharge dialog was opened for: a plan row, or an employee (manual recharge). */
export type RechargeRecord = PlannedRecharge | Employee;

export interface RechargeDialogProps {
  record: RechargeRecord;
  close: () => void;
  confirm: (completedDate: IsoDate, chargedDays: number, total: number) => void;
}
