// The frame's pages: every page is loaded on demand, so the first
// screen needs only the frame. The two pages of every module (employees and
// settings) are the frame's; each module declares its own in its module.ts.
import { lazyPage } from '../shared/lazyPage';
import { pageEntry, type ModuleManifest, type PageEntry } from '../shared/module';
import type { ModuleId, UserRole } from '../shared/domain/modules';
import { EMPLOYEES_ENTRY, SETTINGS_PAGE } from '../shared/ui/menus';
import { administrativeModule } from '../administrative/module';
import { financeModule } from '../finance/module';
import { peopleModule } from '../people/module';
import { transitModule } from '../transit/module';

const SettingsPage = lazyPage(() => import('../settings/SettingsPage'), (m) => m.SettingsPage);
const EmployeesPage = lazyPage(() => import('../people/EmployeesPage'), (m) => m.EmployeesPage);

/** In the module picker's order. */
export const MODULES: readonly ModuleManifest[] = [peopleModule, transitModule, financeModule, administrativeModule];

export function moduleOf(id: ModuleId): ModuleManifest {
  return MODULES.find((m) => m.id === id) ?? administrativeModule;
}

const SETTINGS = pageEntry({
  route: 'settings',
  page: SETTINGS_PAGE,
  component: SettingsPage,
  props: (f) => ({
    positions: f.positions, setPositions: f.setPositions,
    unregisteredReasons: f.unregisteredReasons, setUnregisteredReasons: f.setUnregisteredReasons,
    stores: f.stores, setStores: f.setStores,
    rows: f.employees, setRows: f.setEmployees,
    financialEntries: f.financialEntries, setFinancialEntries: f.setFinancialEntries,
    financialPeriod: f.period, setFinancialPeriod: f.setPeriod,
    companyCnpjs: f.companyCnpjs, setCompanyCnpjs: f.setCompanyCnpjs,
  }),
});

const EMPLOYEES = pageEntry({
  route: 'employees',
  page: EMPLOYEES_ENTRY.name,
  component: EmployeesPage,
  props: (f) => ({
    rows: f.activeEmployees, readOnly: true,
    openForm: f.adminOnly(f.openNewEmployeeForm), toggleCritical: f.adminOnly(f.toggleCritical),
    manage: f.adminOnly(f.openEmployeeEditor), dismiss: f.adminOnly(f.dismiss),
  }),
});

/**
 * The page entry for a page name. Settings are for administrators only; for
 * anyone else the name falls through to the module's pages like any name
 * the module does not have, which shows the module's last page.
 */
export function pageEntryOf(page: string, module: ModuleId, role: UserRole | string | undefined): PageEntry {
  if (page === SETTINGS.page && role === 'admin') return SETTINGS;
  if (page === EMPLOYEES.page) return EMPLOYEES;
  const { pages } = moduleOf(module);
  return pages.find((entry) => entry.page === page) ?? pages[pages.length - 1];
}

/** The page name when the module's menu lists it, else the module's start page. */
export function menuPageOf(module: ModuleId, page: string): string {
  const manifest = moduleOf(module);
  return manifest.menu.some((entry) => entry.name === page) ? page : manifest.startPage;
}
