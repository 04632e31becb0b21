import { Users, type LucideIcon } from 'lucide-react';

export interface MenuEntry {
  name: string;
  icon: LucideIcon;
}

// The two pages the frame shows in every module. The employee register has a
// place in each module's menu; the settings page sits in the sidebar's foot.
export const EMPLOYEES_ENTRY: MenuEntry = { name: 'Funcionários', icon: Users };
export const SETTINGS_PAGE = 'Configurações';
