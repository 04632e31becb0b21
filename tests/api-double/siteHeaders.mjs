// The static host's "_headers" rules, so a site served by the double answers
// with the headers a deployment would send. Rule format: an unindented URL
// pattern ("*" matches any run of characters, ":name" one path segment),
// followed by indented "Name: value" lines; every matching rule applies, and a
// header set by several rules gets their values joined with ", ".
import { readFileSync } from 'node:fs';

function patternRegExp(pattern) {
  const source = pattern
    .split(/(\*|:[A-Za-z]\w*)/)
    .map((part) => (part === '*' ? '.*' : part.startsWith(':') && part.length > 1 ? '[^/]+' : part.replace(/[.+?^${}()|[\]\\]/g, '\\$&')))
    .join('');
  return new RegExp(`^${source}$`);
}

export function parseHeaderRules(text) {
  const rules = [];
  for (const raw of text.split(/\r?\n/)) {
    if (raw.trim() === '' || raw.trim().startsWith('#')) continue;
    if (!/^\s/.test(raw)) {
      rules.push({ pattern: raw.trim(), match: patternRegExp(raw.trim()), headers: [] });
      continue;
    }
    const at = raw.indexOf(':');
    if (at < 0 || rules.length === 0) throw new Error(`_headers: linha inválida: ${raw}`);
    rules[rules.length - 1].headers.push([raw.slice(0, at).trim(), raw.slice(at + 1).trim()]);
  }
  return rules;
}

/** The headers the rules give a request path. */
export function headersFor(rules, path) {
  const out = {};
  for (const rule of rules) {
    if (!rule.match.test(path)) continue;
    for (const [name, value] of rule.headers) {
      const key = Object.keys(out).find((k) => k.toLowerCase() === name.toLowerCase()) ?? name;
      out[key] = out[key] ? `${out[key]}, ${value}` : value;
    }
  }
  return out;
}

export function loadHeaderRules(file) {
  return parseHeaderRules(readFileSync(file, 'utf8'));
}
