import { createHash } from 'node:crypto';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Plugin } from 'vite';

/** sha256 sources of the page's inline scripts, as a Content-Security-Policy admits them. */
export function inlineScriptHashes(html: string): string[] {
  const out: string[] = [];
  for (const m of html.matchAll(/<script(?![^>]*\bsrc=)[^>]*>([\s\S]*?)<\/script>/g)) {
    out.push(`'sha256-${createHash('sha256').update(m[1], 'utf8').digest('base64')}'`);
  }
  return out;
}

// The static host's policy admits scripts from the site only; the small
// inline theme script must still run before the bundle, so its hash is added.
export function staticHeadersWithScriptHashes(): Plugin {
  let outDir = '';
  return {
    name: 'static-headers-script-hashes',
    apply: 'build',
    configResolved(config) {
      outDir = config.build.outDir;
    },
    closeBundle() {
      const headersPath = join(outDir, '_headers');
      const indexPath = join(outDir, 'index.html');
      if (!existsSync(headersPath) || !existsSync(indexPath)) return;
      const hashes = inlineScriptHashes(readFileSync(indexPath, 'utf8'));
      if (!hashes.length) return;
      const headers = readFileSync(headersPath, 'utf8').replace(/script-src 'self'(?=;)/g, `script-src 'self' ${hashes.join(' ')}`);
      writeFileSync(headersPath, headers);
    },
  };
}
