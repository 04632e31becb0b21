#!/usr/bin/env node
// Lists exports of web/ that nothing reads, neither another file nor the file
// itself, and fails when there is one: such a name is dead code.
// Reads the syntax of each file only (no type-check), so it takes a second.
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const SCANNED = ['web', 'tests', 'bench', 'scripts'];
const CHECKED = 'web';
const SOURCE = /\.(ts|tsx|mts|mjs|js)$/;
const EXTENSIONS = ['', '.ts', '.tsx', '.mts', '.mjs', '.js', '.d.mts', '/index.ts'];
// Files whose exports are read by tools rather than imported.
const ENTRY = /(^|\/)(vite|vitest)\.config\.ts$|\.d\.ts$|(^|\/)(tailwind|postcss)\.config\.js$/;

function walk(dir) {
  if (!existsSync(dir)) return [];
  return readdirSync(dir).flatMap((name) => {
    if (name === 'node_modules' || name === 'dist' || name.startsWith('.') || name.startsWith('build')) return [];
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return walk(path);
    return SOURCE.test(name) ? [path] : [];
  });
}

function resolveSpecifier(from, importPath) {
  if (!importPath.startsWith('.')) return null;
  const base = resolve(dirname(from), importPath);
  for (const ext of EXTENSIONS) {
    const path = base + ext;
    if (existsSync(path) && statSync(path).isFile()) return path;
  }
  return null;
}

const files = SCANNED.flatMap((dir) => walk(join(ROOT, dir)));
const exportsOf = new Map(); // file -> Map(name -> line)
const used = new Map(); // file -> Set(name) ('*' = every name)
const identifiers = new Map(); // file -> Map(identifier text -> occurrences)

const markUsed = (file, name) => {
  if (!used.has(file)) used.set(file, new Set());
  used.get(file).add(name);
};
const hasExport = (node) => ts.canHaveModifiers(node) && (ts.getModifiers(node) ?? []).some((m) => m.kind === ts.SyntaxKind.ExportKeyword);
const isDefault = (node) => (ts.getModifiers(node) ?? []).some((m) => m.kind === ts.SyntaxKind.DefaultKeyword);

for (const file of files) {
  const text = readFileSync(file, 'utf8');
  const kind = file.endsWith('x') ? ts.ScriptKind.TSX : file.endsWith('.js') || file.endsWith('.mjs') ? ts.ScriptKind.JS : ts.ScriptKind.TS;
  const source = ts.createSourceFile(file, text, ts.ScriptTarget.Latest, true, kind);
  const names = new Map();
  const ids = new Map();
  const wholeModules = []; // targets whose names this file reads through a namespace or import()
  const line = (node) => source.getLineAndCharacterOfPosition(node.getStart()).line + 1;

  const visit = (node) => {
    if (ts.isIdentifier(node)) ids.set(node.text, (ids.get(node.text) ?? 0) + 1);
    if (ts.isImportDeclaration(node) && ts.isStringLiteral(node.moduleSpecifier)) {
      const target = resolveSpecifier(file, node.moduleSpecifier.text);
      const clause = node.importClause;
      if (target && clause) {
        if (clause.name) markUsed(target, 'default');
        const bindings = clause.namedBindings;
        if (bindings && ts.isNamespaceImport(bindings)) wholeModules.push(target);
        if (bindings && ts.isNamedImports(bindings)) {
          for (const el of bindings.elements) markUsed(target, (el.propertyName ?? el.name).text);
        }
      }
    } else if (ts.isExportDeclaration(node)) {
      const target = node.moduleSpecifier && ts.isStringLiteral(node.moduleSpecifier)
        ? resolveSpecifier(file, node.moduleSpecifier.text) : null;
      if (target && !node.exportClause) markUsed(target, '*');
      if (node.exportClause && ts.isNamedExports(node.exportClause)) {
        for (const el of node.exportClause.elements) {
          if (target) markUsed(target, (el.propertyName ?? el.name).text);
          names.set(el.name.text, line(el));
        }
      }
    } else if (ts.isCallExpression(node) && node.arguments.length > 0 && ts.isStringLiteral(node.arguments[0])) {
      const callee = node.expression.getText(source);
      if (node.expression.kind === ts.SyntaxKind.ImportKeyword || /^vi\.(mock|importActual|doMock)$/.test(callee)) {
        const target = resolveSpecifier(file, node.arguments[0].text);
        if (target) wholeModules.push(target);
      }
    } else if (ts.isImportTypeNode(node) && ts.isLiteralTypeNode(node.argument) && ts.isStringLiteral(node.argument.literal)) {
      const target = resolveSpecifier(file, node.argument.literal.text);
      if (target) wholeModules.push(target);
    }
    if (hasExport(node) && !isDefault(node) && node.parent === source) {
      if (ts.isVariableStatement(node)) {
        for (const d of node.declarationList.declarations) if (ts.isIdentifier(d.name)) names.set(d.name.text, line(d));
      } else if (node.name && ts.isIdentifier(node.name)) {
        names.set(node.name.text, line(node));
      }
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  exportsOf.set(file, names);
  identifiers.set(file, ids);
  for (const target of wholeModules) for (const id of ids.keys()) markUsed(target, id);
}

const unused = [];
for (const [file, names] of exportsOf) {
  const rel = relative(ROOT, file).split('\\').join('/');
  if (!rel.startsWith(`${CHECKED}/`) || ENTRY.test(rel) || /\.test\.tsx?$/.test(rel)) continue;
  const reads = used.get(file) ?? new Set();
  if (reads.has('*')) continue;
  const own = identifiers.get(file);
  for (const [name, line] of names) if (!reads.has(name) && (own.get(name) ?? 0) <= 1) unused.push(`${rel}:${line} ${name}`);
}

if (unused.length > 0) {
  console.error(`Exports nothing imports (drop the export or the code):\n${unused.sort().join('\n')}`);
  process.exit(1);
}
console.log('unused exports: none');
