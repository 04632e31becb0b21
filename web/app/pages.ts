// Every page is loaded on demand, so the first screen needs only the frame.
import { lazyPage } from './lazyPage';

export const SettingsPage = lazyPage(() => import('../settings/SettingsPage'), (m) => m.SettingsPage);
export const EmployeesPage = lazyPage(() => import('../people/EmployeesPage'), (m) => m.EmployeesPage);
export const PeopleOverviewPage = lazyPage(() => import('../people/PeopleOverviewPage'), (m) => m.PeopleOverviewPage);
export const OccurrencesPage = lazyPage(() => import('../people/OccurrencesPage'), (m) => m.OccurrencesPage);
export const HrReportsPage = lazyPage(() => import('../people/HrReportsPage'), (m) => m.HrReportsPage);
export const EmployeeFormModal = lazyPage(() => import('../people/EmployeeFormModal'), (m) => m.EmployeeFormModal);
export const AdministrativeDocumentsPage = lazyPage(() => import('../administrative/AdministrativeDocumentsPage'), (m) => m.AdministrativeDocumentsPage);
export const FinancialReportsPage = lazyPage(() => import('../finance/FinancialReportsPage'), (m) => m.FinancialReportsPage);
export const FinancialRegistrationsPage = lazyPage(() => import('../finance/FinancialRegistrationsPage'), (m) => m.FinancialRegistrationsPage);
export const AttendanceBonusPage = lazyPage(() => import('../finance/AttendanceBonusPage'), (m) => m.AttendanceBonusPage);
export const TaxGuidesPage = lazyPage(() => import('../finance/TaxGuidesPage'), (m) => m.TaxGuidesPage);
export const FinanceDashboardPage = lazyPage(() => import('../finance/FinanceDashboardPage'), (m) => m.FinanceDashboardPage);
export const TransitOverviewPage = lazyPage(() => import('../transit/TransitOverviewPage'), (m) => m.TransitOverviewPage);
export const RechargeHistoryPage = lazyPage(() => import('../transit/RechargeHistoryPage'), (m) => m.RechargeHistoryPage);
export const RechargeCalendarPage = lazyPage(() => import('../transit/RechargeCalendarPage'), (m) => m.RechargeCalendarPage);
export const TransitReportsPage = lazyPage(() => import('../transit/TransitReportsPage'), (m) => m.TransitReportsPage);
export const RechargeConfirmDialog = lazyPage(() => import('../transit/RechargeDialogs'), (m) => m.RechargeConfirmDialog);
export const RechargeEditDialog = lazyPage(() => import('../transit/RechargeDialogs'), (m) => m.RechargeEditDialog);
export const LoginScreen = lazyPage(() => import('../session/LoginScreen'), (m) => m.LoginScreen);
