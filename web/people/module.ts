// The people module as the frame shows it: texts, menu and pages.
import { FileSpreadsheet, LayoutDashboard, TriangleAlert, Users } from 'lucide-react';
import { lazyPage } from '../shared/lazyPage';
import { pageEntry, type ModuleManifest } from '../shared/module';
import { usePeopleFrameState } from './frameState';
import { EMPLOYEES_ENTRY } from '../shared/ui/menus';

const PeopleOverviewPage = lazyPage(() => import('./PeopleOverviewPage'), (m) => m.PeopleOverviewPage);
const OccurrencesPage = lazyPage(() => import('./OccurrencesPage'), (m) => m.OccurrencesPage);
const HrReportsPage = lazyPage(() => import('./HrReportsPage'), (m) => m.HrReportsPage);

export const peopleModule: ModuleManifest = {
  id: 'people',
  card: {
    icon: Users,
    title: 'Gestão de Pessoas',
    text: 'Funcionários, quadro por loja, experiências, aniversários, avisos, rescisões e ocorrências mensais.',
    action: 'Entrar no RH',
  },
  title: 'Gestão de Pessoas',
  caption: 'Gestão de pessoas',
  menu: [
    { name: 'Visão geral', icon: LayoutDashboard },
    { name: 'Ocorrências', icon: TriangleAlert },
    EMPLOYEES_ENTRY,
    { name: 'Relatórios', icon: FileSpreadsheet },
  ],
  useFrameState: usePeopleFrameState,
  startPage: 'Visão geral',
  pages: [
    pageEntry({
      route: 'peopleOverview',
      page: 'Visão geral',
      component: PeopleOverviewPage,
      props: (f) => ({
        rows: f.filteredEmployees, occurrences: f.occurrences, financialEntries: f.financialEntries,
        onEdit: f.adminOnly(f.openEmployeeEditor), onSettlementChange: f.adminOnly(f.onSettlementChange),
      }),
    }),
    pageEntry({
      route: 'occurrences',
      page: 'Ocorrências',
      component: OccurrencesPage,
      props: (f) => ({
        employees: f.activeEmployees, filteredEmployees: f.filteredEmployees, items: f.occurrences, setItems: f.setOccurrences,
        readOnly: f.role === 'operator',
      }),
    }),
    pageEntry({
      route: 'hrReports',
      page: 'Relatórios',
      component: HrReportsPage,
      props: (f) => ({ employees: f.filteredEmployees, occurrences: f.occurrences }),
    }),
  ],
};
