import { describe, expect, it } from 'vitest';
import { MODULE_IDS } from './domain/modules';
import { MODULES, pageEntryOf } from './pages';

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
