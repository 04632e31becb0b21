import { describe, expect, it } from 'vitest';
import { MODULE_IDS } from '../shared/domain/modules';
import { MODULES, menuPageOf, pageEntryOf } from './pages';

describe('module manifests', () => {
  it('declare each module once', () => {
    expect(MODULES.map((m) => m.id).sort()).toEqual([...MODULE_IDS].sort());
  });

  it.each(MODULES.map((m) => [m.id, m] as const))('%s: the start page and every named entry are in the menu, each menu entry shows its own page', (_, m) => {
    const names = m.menu.map((e) => e.name);
    expect(names).toContain(m.startPage);
    for (const entry of m.pages) if (entry.page !== undefined) expect(names).toContain(entry.page);
    for (const name of names) expect(pageEntryOf(name, m.id, 'admin').page ?? name).toBe(name);
  });

  it.each(MODULES.map((m) => [m.id, m] as const))('%s: routes name one page each, apart from the frame\'s own', (_, m) => {
    const shared = [pageEntryOf('Configurações', m.id, 'admin').route, pageEntryOf('Funcionários', m.id, 'admin').route];
    const routes = m.pages.map((p) => p.route);
    expect(new Set(routes).size).toBe(routes.length);
    expect(routes.filter((r) => shared.includes(r))).toEqual([]);
  });
});

describe('routing', () => {
  it.each([
    ['Configurações', 'people', 'admin', 'settings'],
    ['Configurações', 'people', 'operator', 'hrReports'],
    ['Configurações', 'finance', 'operator', 'financeDashboard'],
    ['Configurações', 'administrative', 'operator', 'administrative'],
    ['Funcionários', 'transit', 'operator', 'employees'],
    ['Funcionários', 'administrative', 'admin', 'employees'],
    ['Cadastros', 'people', 'admin', 'hrReports'],
    ['Cadastros', 'finance', 'admin', 'financeRegistrations'],
    ['Impostos', 'finance', 'admin', 'taxGuides'],
    ['Bonificação', 'finance', 'admin', 'attendanceBonus'],
    ['Relatórios', 'finance', 'admin', 'financeReports'],
    ['Visão geral', 'finance', 'admin', 'financeDashboard'],
    ['Visão geral', 'people', 'admin', 'peopleOverview'],
    ['Ocorrências', 'people', 'operator', 'occurrences'],
    ['Visão geral', 'transit', 'admin', 'transitOverview'],
    ['Recargas', 'transit', 'admin', 'rechargeHistory'],
    ['Calendário', 'transit', 'admin', 'rechargeCalendar'],
    ['Dashboard', 'transit', 'admin', 'transitReports'],
  ] as const)('%s in %s for %s shows %s', (page, module, role, route) => {
    expect(pageEntryOf(page, module, role).route).toBe(route);
  });

  it('shows "Salário" for a page name outside the administrative menu', () => {
    expect(menuPageOf('administrative', 'Configurações')).toBe('Salário');
    expect(menuPageOf('administrative', 'Recibo')).toBe('Recibo');
  });
});
