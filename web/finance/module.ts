// The finance module as the frame shows it: texts, menu and pages.
import { DollarSign, FileSpreadsheet, Gift, LayoutDashboard, Plus, ReceiptText } from 'lucide-react';
import { lazyPage } from '../shared/lazyPage';
import { pageEntry, type ModuleManifest } from '../shared/module';
import { EMPLOYEES_ENTRY } from '../shared/ui/menus';

const FinancialReportsPage = lazyPage(() => import('./FinancialReportsPage'), (m) => m.FinancialReportsPage);
const FinancialRegistrationsPage = lazyPage(() => import('./FinancialRegistrationsPage'), (m) => m.FinancialRegistrationsPage);
const AttendanceBonusPage = lazyPage(() => import('./AttendanceBonusPage'), (m) => m.AttendanceBonusPage);
const TaxGuidesPage = lazyPage(() => import('./TaxGuidesPage'), (m) => m.TaxGuidesPage);
const FinanceDashboardPage = lazyPage(() => import('./FinanceDashboardPage'), (m) => m.FinanceDashboardPage);

export const financeModule: ModuleManifest = {
  id: 'finance',
  card: {
    icon: DollarSign,
    title: 'Gestão Financeira',
    text: 'Salários, adiantamentos do dia 20 e controle mensal das saídas de caixa.',
    action: 'Entrar no financeiro',
  },
  title: 'Gestão Financeira',
  caption: 'Gestão financeira',
  menu: [
    { name: 'Dashboard', icon: LayoutDashboard },
    EMPLOYEES_ENTRY,
    { name: 'Cadastros', icon: Plus },
    { name: 'Bonificação', icon: Gift },
    { name: 'Impostos', icon: ReceiptText },
    { name: 'Relatórios', icon: FileSpreadsheet },
  ],
  startPage: 'Dashboard',
  pages: [
    pageEntry({
      route: 'financeReports',
      page: 'Relatórios',
      component: FinancialReportsPage,
      props: (f) => ({ employees: f.financeEmployees, entries: f.financialEntries, period: f.period, setPeriod: f.setPeriod }),
    }),
    pageEntry({
      route: 'financeRegistrations',
      page: 'Cadastros',
      component: FinancialRegistrationsPage,
      props: (f) => ({
        employees: f.financeEmployees, entries: f.financialEntries, setEntries: f.setFinancialEntries, period: f.period, setPeriod: f.setPeriod,
      }),
    }),
    pageEntry({
      route: 'attendanceBonus',
      page: 'Bonificação',
      component: AttendanceBonusPage,
      props: (f) => ({ employees: f.filteredEmployees, occurrences: f.occurrences, period: f.period, setPeriod: f.setPeriod }),
    }),
    pageEntry({
      route: 'taxGuides',
      page: 'Impostos',
      component: TaxGuidesPage,
      // The server lets an operator change only the guides of its stores; administrators change all.
      props: (f) => ({
        entries: f.taxEntries, setEntries: f.setTaxEntries, companies: f.stores, period: f.period, setPeriod: f.setPeriod,
        storeAccess: f.role === 'admin' ? ['*'] : f.storeAccess,
      }),
    }),
    pageEntry({
      route: 'financeDashboard',
      page: 'Dashboard',
      component: FinanceDashboardPage,
      props: (f) => ({
        employees: f.financeEmployees, entries: f.financialEntries, setEntries: f.setFinancialEntries, period: f.period, setPeriod: f.setPeriod,
      }),
    }),
  ],
};
