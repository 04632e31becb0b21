// The "_headers" rules as the double applies them, read from the site's own file.
import { describe, expect, it } from 'vitest';
import { fileURLToPath } from 'node:url';
import { headersFor, loadHeaderRules, parseHeaderRules } from './siteHeaders.mjs';

const rules = loadHeaderRules(fileURLToPath(new URL('../../web/public/_headers', import.meta.url)));

describe('site header rules', () => {
  it.each([
    ['/', 'DENY', "frame-ancestors 'none'"],
    ['/index.html', 'DENY', "frame-ancestors 'none'"],
    ['/api/state', 'DENY', undefined],
    ['/sangria-e-despesa.pdf', 'SAMEORIGIN', "frame-ancestors 'self'"],
    ['/fechamento-geral-caixa.pdf', 'SAMEORIGIN', "frame-ancestors 'self'"],
  ])('%s', (path, frameOptions, ancestors) => {
    const headers = headersFor(rules, path);
    expect(headers['X-Frame-Options']).toBe(frameOptions);
    const csp = headers['Content-Security-Policy'];
    if (ancestors) expect(csp).toContain(ancestors);
    else expect(csp).toBeUndefined();
  });

  it('matches splats and placeholders, and joins a header set by several rules', () => {
    const parsed = parseHeaderRules('/a/*\n  X-A: 1\n/a/:id/b\n  X-A: 2\n  X-B: yes\n# comment\n/exact\n  X-C: c\n');
    expect(headersFor(parsed, '/a/7/b')).toEqual({ 'X-A': '1, 2', 'X-B': 'yes' });
    expect(headersFor(parsed, '/a/7/8/b')).toEqual({ 'X-A': '1' });
    expect(headersFor(parsed, '/exact/more')).toEqual({});
  });
});
