import {
  BadgeCheck, Banknote, CalendarDays, FileSpreadsheet, Gift, HandCoins, LayoutDashboard, Plus, ReceiptText,
  Ticket, TriangleAlert, Users, type LucideIcon,
} from 'lucide-react';
import type { ModuleId } from '../domain/modules';

export interface MenuEntry {
  name: string;
  icon: LucideIcon;
}

export const PEOPLE_MENU: MenuEntry[] = [
  { name: 'Visão geral', icon: LayoutDashboard },
  { name: 'Ocorrências', icon: TriangleAlert },
  { name: 'Funcionários', icon: Users },
  { name: 'Relatórios', icon: FileSpreadsheet },
];

export const TRANSIT_MENU: MenuEntry[] = [
  { name: 'Visão geral', icon: LayoutDashboard },
  { name: 'Funcionários', icon: Users },
  { name: 'Recargas', icon: Ticket },
  { name: 'Calendário', icon: CalendarDays },
  { name: 'Relatórios', icon: FileSpreadsheet },
];

export const FINANCE_MENU: MenuEntry[] = [
  { name: 'Dashboard', icon: LayoutDashboard },
  { name: 'Funcionários', icon: Users },
  { name: 'Cadastros', icon: Plus },
  { name: 'Bonificação', icon: Gift },
  { name: 'Impostos', icon: ReceiptText },
  { name: 'Relatórios', icon: FileSpreadsheet },
];

export const ADMIN_MENU: MenuEntry[] = [
  { name: 'Funcionários', icon: Users },
  { name: 'Salário', icon: Banknote },
  { name: 'Adiantamento', icon: HandCoins },
  { name: 'Advertência', icon: TriangleAlert },
  { name: 'Recibo', icon: ReceiptText },
  { name: 'Frente de Caixa', icon: BadgeCheck },
];

export function menuOf(module: ModuleId | null | undefined): MenuEntry[] {
  if (module === 'people') return PEOPLE_MENU;
  if (module === 'transit') return TRANSIT_MENU;
  if (module === 'finance') return FINANCE_MENU;
  return ADMIN_MENU;
}

export const SIDEBAR_CAPTION: Record<ModuleId, string> = {
  people: 'Gestão de pessoas',
  transit: 'Cartões de passagem',
  finance: 'Gestão financeira',
  administrative: 'Gestão administrativa',
};

export const TOPBAR_TITLE: Record<ModuleId, string> = {
  people: 'Gestão de Pessoas',
  transit: 'Gestão de Cartões de Passagem',
  finance: 'Gestão Financeira',
  administrative: 'Gestão Administrativa',
};

export const SETTINGS_PAGE = 'Configurações';
