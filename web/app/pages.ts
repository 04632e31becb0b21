// Every page is loaded on demand, so the first screen needs only the frame.
import { lazy } from 'react';

export const SettingsPage = lazy(() => import('../settings/SettingsPage').then((m) => ({ default: m.SettingsPage })));
export const EmployeesPage = lazy(() => import('../people/EmployeesPage').then((m) => ({ default: m.EmployeesPage })));
export const PeopleOverviewPage = lazy(() => import('../people/PeopleOverviewPage').then((m) => ({ default: m.PeopleOverviewPage })));
export const OccurrencesPage = lazy(() => import('../people/OccurrencesPage').then((m) => ({ default: m.OccurrencesPage })));
export const HrReportsPage = lazy(() => import('../people/HrReportsPage').then((m) => ({ default: m.HrReportsPage })));
export const EmployeeFormModal = lazy(() => import('../people/EmployeeFormModal').then((m) => ({ default: m.EmployeeFormModal })));
export const AdministrativeDocumentsPage = lazy(() =>
  import('../administrative/AdministrativeDocumentsPage').then((m) => ({ default: m.AdministrativeDocumentsPage })),
);
export const FinancialReportsPage = lazy(() => import('../finance/FinancialReportsPage').then((m) => ({ default: m.FinancialReportsPage })));
export const FinancialRegistrationsPage = lazy(() =>
  import('../finance/FinancialRegistrationsPage').then((m) => ({ default: m.FinancialRegistrationsPage })),
);
export const AttendanceBonusPage = lazy(() => import('../finance/AttendanceBonusPage').then((m) => ({ default: m.AttendanceBonusPage })));
export const TaxGuidesPage = lazy(() => import('../finance/TaxGuidesPage').then((m) => ({ default: m.TaxGuidesPage })));
export const FinanceDashboardPage = lazy(() => import('../finance/FinanceDashboardPage').then((m) => ({ default: m.FinanceDashboardPage })));
export const TransitOverviewPage = lazy(() => import('../transit/TransitOverviewPage').then((m) => ({ default: m.TransitOverviewPage })));
export const RechargeHistoryPage = lazy(() => import('../transit/RechargeHistoryPage').then((m) => ({ default: m.RechargeHistoryPage })));
export const RechargeCalendarPage = lazy(() => import('../transit/RechargeCalendarPage').then((m) => ({ default: m.RechargeCalendarPage })));
export const TransitReportsPage = lazy(() => import('../transit/TransitReportsPage').then((m) => ({ default: m.TransitReportsPage })));
export const RechargeConfirmDialog = lazy(() => import('../transit/RechargeDialogs').then((m) => ({ default: m.RechargeConfirmDialog })));
export const RechargeEditDialog = lazy(() => import('../transit/RechargeDialogs').then((m) => ({ default: m.RechargeEditDialog })));
export const LoginScreen = lazy(() => import('../session/LoginScreen').then((m) => ({ default: m.LoginScreen })));
