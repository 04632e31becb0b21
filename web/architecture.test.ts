// The folders of web/ depend on each other one way, from the bottom up:
//   bridge → shared → data → session → documents, titlebar → modules → settings → shell → the entry files
// A folder imports only the folders before it (and its own files); a module
// never imports another module; the business rules in shared/domain lean on
// nothing but themselves. Unknown folders have no place yet and are flagged.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const WEB = dirname(fileURLToPath(import.meta.url));
const MODULES = new Set(['people', 'transit', 'finance', 'administrative']);
/** Each entry a rank; folders of one rank do not import each other. */
const LAYERS: readonly (readonly string[])[] = [
  ['bridge'],
  ['shared'],
  ['data'],
  ['session'],
  ['documents', 'titlebar'],
  [...MODULES],
  ['settings'],
  ['shell'],
  ['(entry)'], // main.tsx and the build's files at the top of web/
];
const RULES = 'shared/domain';

interface Edge {
  from: string; // path inside web/, with forward slashes
  to: string; // the resolved path inside web/, or a package as written
  isPackage?: boolean;
}

/** The folder a path inside web/ belongs to. */
function folderOf(path: string): string {
  const parts = path.split('/');
  if (parts.length === 1) return '(entry)';
  if (parts[0] === 'shared' && parts[1] === 'domain') return RULES;
  return parts[0];
}

function rankOf(folder: string): number {
  return LAYERS.findIndex((rank) => rank.includes(folder === RULES ? 'shared' : folder));
}

/** Why an edge breaks the layering, or null when it is allowed. */
function violation({ from, to, isPackage }: Edge): string | null {
  const source = folderOf(from);
  const outside = isPackage || to.startsWith('../');
  if (source === RULES) {
    if (isPackage && to === 'vitest' && /\.test\.ts$/.test(from)) return null;
    if (outside || folderOf(to) !== RULES) return `${from}: ${RULES} imports ${to}`;
    return null;
  }
  if (rankOf(source) < 0) return `${from}: folder ${source} has no layer`;
  if (outside) return null;
  // Past the rules, shared is one layer: its widgets and contract use the rules.
  const layer = (folder: string) => (folder === RULES ? 'shared' : folder);
  const target = layer(folderOf(to));
  if (target === layer(source)) return null;
  if (rankOf(target) < 0) return `${from}: imports ${to}, whose folder has no layer`;
  if (rankOf(target) < rankOf(source)) return null;
  if (MODULES.has(source) && MODULES.has(target)) return `${from}: module ${source} imports module ${target}`;
  return `${from}: ${source} imports ${to}, a layer above it or beside it`;
}

const SPECIFIER = /(?:\bfrom\s*|\bimport\s*\(\s*|\bimport\s+|\bvi\.mock\(\s*)['"]([^'"]+)['"]/g;

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    if (entry.name === 'node_modules' || entry.name === 'public') return [];
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.(ts|tsx)$/.test(entry.name) ? [path] : [];
  });
}

/** Every import in web/: relative ones resolved to paths inside web/, bare ones as written. */
function edges(): Edge[] {
  return sourceFiles(WEB).flatMap((file) => {
    const from = relative(WEB, file).split('\\').join('/');
    return [...readFileSync(file, 'utf8').matchAll(SPECIFIER)].map(([, importPath]): Edge => (importPath.startsWith('.')
      ? { from, to: relative(WEB, resolve(dirname(file), importPath)).split('\\').join('/') }
      : { from, to: importPath, isPackage: true }));
  });
}

describe('web layering', () => {
  it('has no import against the layers', () => {
    expect(edges().map(violation).filter(Boolean)).toEqual([]);
  });

  it.each<[string, Edge]>([
    ['a module importing the shell', { from: 'people/EmployeesPage.tsx', to: 'shell/pages' }],
    ['a module importing another', { from: 'transit/planning.ts', to: 'people/EmployeesPage' }],
    ['a module importing settings', { from: 'finance/controls.tsx', to: 'settings/SettingsPage' }],
    ['shared importing the data', { from: 'shared/ui/EmployeeSearch.tsx', to: 'data/storage' }],
    ['shared importing a module', { from: 'shared/ui/CategoryListModal.tsx', to: 'people/overview' }],
    ['the data importing the session', { from: 'data/sync/stateSync.ts', to: 'session/session' }],
    ['the data importing the shell', { from: 'data/useAppData.ts', to: 'shell/App' }],
    ['the session importing a module', { from: 'session/UsersPage.tsx', to: 'finance/payroll' }],
    ['documents importing the title bar', { from: 'documents/save.ts', to: 'titlebar/updateProgress' }],
    ['the bridge importing shared', { from: 'bridge/apiFetch.ts', to: 'shared/reload' }],
    ['settings importing the shell', { from: 'settings/SettingsPage.tsx', to: 'shell/pages' }],
    ['a folder with no layer', { from: 'misc/helper.ts', to: 'shared/domain/dates' }],
    ['a rule importing React', { from: 'shared/domain/dates.ts', to: 'react', isPackage: true }],
    ['a rule importing the rest of shared', { from: 'shared/domain/records.ts', to: 'shared/ui/toast' }],
    ['a rule importing the data', { from: 'shared/domain/records.ts', to: 'data/storage' }],
  ])('flags %s', (_, edge) => {
    expect(violation(edge)).not.toBeNull();
  });

  it.each<[string, Edge]>([
    ['the shell importing a module', { from: 'shell/pages.ts', to: 'transit/TransitOverviewPage' }],
    ['the entry importing the shell', { from: 'main.tsx', to: 'shell/App' }],
    ['settings assembling module pages', { from: 'settings/SettingsPage.tsx', to: 'people/TerminatedEmployeesPage' }],
    ['a module importing every layer below', { from: 'people/EmployeesPage.tsx', to: 'shared/ui/EmployeeSearch' }],
    ['a module importing the session', { from: 'finance/controls.tsx', to: 'session/session' }],
    ['a module importing its own files', { from: 'people/occurrences/details.ts', to: 'people/overview' }],
    ['the session importing the data', { from: 'session/session.ts', to: 'data/storage' }],
    ['the data importing shared', { from: 'data/storage.ts', to: 'shared/domain/records' }],
    ['shared importing the bridge', { from: 'shared/lazyPage.ts', to: 'bridge/runMode' }],
    ['a rule importing a rule', { from: 'shared/domain/termination.ts', to: 'shared/domain/dates' }],
  ])('allows %s', (_, edge) => {
    expect(violation(edge)).toBeNull();
  });
});
