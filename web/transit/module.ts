// The transit module as the frame shows it: texts, menu and pages.
import { CalendarDays, CreditCard, FileSpreadsheet, LayoutDashboard, Ticket } from 'lucide-react';
import { lazyPage } from '../shared/lazyPage';
import { pageEntry, type ModuleManifest } from '../shared/module';
import { useTransitFrameState } from './frameState';
import { EMPLOYEES_ENTRY } from '../shared/ui/menus';

const TransitOverviewPage = lazyPage(() => import('./TransitOverviewPage'), (m) => m.TransitOverviewPage);
const RechargeHistoryPage = lazyPage(() => import('./RechargeHistoryPage'), (m) => m.RechargeHistoryPage);
const RechargeCalendarPage = lazyPage(() => import('./RechargeCalendarPage'), (m) => m.RechargeCalendarPage);
const TransitReportsPage = lazyPage(() => import('./TransitReportsPage'), (m) => m.TransitReportsPage);

export const transitModule: ModuleManifest = {
  id: 'transit',
  card: {
    icon: CreditCard,
    title: 'Gestão de Cartões de Passagem',
    text: 'Planejamento das recargas, cartões Rodalto e Ótimo, calendário, histórico e relatórios de transporte.',
    action: 'Entrar nas passagens',
  },
  title: 'Gestão de Cartões de Passagem',
  caption: 'Cartões de passagem',
  menu: [
    { name: 'Visão geral', icon: LayoutDashboard },
    EMPLOYEES_ENTRY,
    { name: 'Recargas', icon: Ticket },
    { name: 'Calendário', icon: CalendarDays },
    { name: 'Relatórios', icon: FileSpreadsheet },
  ],
  useFrameState: useTransitFrameState,
  startPage: 'Visão geral',
  pages: [
    pageEntry({
      route: 'transitOverview',
      page: 'Visão geral',
      component: TransitOverviewPage,
      props: (f) => ({ rows: f.planned, onMark: f.onMark, referenceDate: f.referenceDate, openForm: f.adminOnly(f.openNewEmployeeForm) }),
    }),
    pageEntry({
      route: 'rechargeHistory',
      page: 'Recargas',
      component: RechargeHistoryPage,
      props: (f) => ({
        employees: f.activeEmployees, events: f.events, planned: f.planned,
        onMark: f.onMark, onManual: f.onManual, onEdit: f.onEditEvent, onDelete: f.onDeleteEvent,
      }),
    }),
    pageEntry({
      route: 'rechargeCalendar',
      page: 'Calendário',
      component: RechargeCalendarPage,
      props: (f) => ({ rows: f.planned, period: f.period, setPeriod: f.setPeriod }),
    }),
    pageEntry({
      route: 'transitReports',
      page: 'Relatórios',
      component: TransitReportsPage,
      props: (f) => ({ rows: f.planned }),
    }),
  ],
};
