// The folders of web/ depend on each other one way: the frame (app/) and the
// settings page put modules together; a module leans only on the shared
// layers (app/domain, app/ui, bridge, session, documents), never on another
// module; the business rules in app/domain lean on nothing but themselves.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const WEB = dirname(fileURLToPath(import.meta.url));
const MODULES = new Set(['people', 'transit', 'finance', 'administrative']);
const ASSEMBLERS = new Set(['settings']);

interface Edge {
  from: string; // path inside web/, with forward slashes
  to: string; // the resolved path inside web/, or a package as written
  isPackage?: boolean;
}

/** The layer a path inside web/ belongs to. */
function layerOf(path: string): string {
  const [top, second] = path.split('/');
  if (top === 'app' && (second === 'domain' || second === 'ui')) return `app/${second}`;
  return top;
}

/** Why an edge breaks the layering, or null when it is allowed. */
function violation({ from, to, isPackage }: Edge): string | null {
  const source = layerOf(from);
  const outside = isPackage || to.startsWith('../');
  if (source === 'app/domain') {
    if (isPackage && to === 'vitest' && /\.test\.ts$/.test(from)) return null;
    if (outside || layerOf(to) !== 'app/domain') return `${from}: app/domain imports ${to}`;
    return null;
  }
  if (outside) return null;
  const target = layerOf(to);
  if (!MODULES.has(target) && !ASSEMBLERS.has(target)) return null;
  if (target === source) return null;
  if (MODULES.has(source)) return `${from}: module ${source} imports module ${target}`;
  if (source === 'app' || ASSEMBLERS.has(source)) return null;
  return `${from}: ${source} imports module ${target}`;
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
    ['a module importing another', { from: 'transit/planning.ts', to: 'people/EmployeesPage' }],
    ['a module importing settings', { from: 'finance/controls.tsx', to: 'settings/SettingsPage' }],
    ['a shared widget importing a module', { from: 'app/ui/CategoryListModal.tsx', to: 'people/overview' }],
    ['a shared layer importing a module', { from: 'session/UsersPage.tsx', to: 'finance/payroll' }],
    ['a rule importing React', { from: 'app/domain/dates.ts', to: 'react', isPackage: true }],
    ['a rule importing the frame', { from: 'app/domain/records.ts', to: 'app/storage' }],
    ['a rule importing a module', { from: 'app/domain/termination.ts', to: 'people/register' }],
  ])('flags %s', (_, edge) => {
    expect(violation(edge)).not.toBeNull();
  });

  it.each<[string, Edge]>([
    ['the frame importing a module', { from: 'app/pages.ts', to: 'transit/TransitOverviewPage' }],
    ['settings assembling module pages', { from: 'settings/SettingsPage.tsx', to: 'people/TerminatedEmployeesPage' }],
    ['a module importing the shared layers', { from: 'people/EmployeesPage.tsx', to: 'app/ui/EmployeeSearch' }],
    ['a module importing its own files', { from: 'people/occurrences/details.ts', to: 'people/overview' }],
    ['a rule importing a rule', { from: 'app/domain/termination.ts', to: 'app/domain/dates' }],
  ])('allows %s', (_, edge) => {
    expect(violation(edge)).toBeNull();
  });
});
