// The PDF documents embed Liberation Sans for names Helvetica cannot print.
// Its files are not kept in the repository: the build copies them from the
// system's fonts (Debian: fonts-liberation) into the served assets, and the
// development server serves them from there.
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Plugin } from 'vite';
import { PDF_FONT_DIR, WIDE_FILES } from './documents/pdfFonts.ts';

const SYSTEM_DIR = '/usr/share/fonts/truetype/liberation';

function fontFile(name: string): string {
  const dir = process.env.TARVO_PDF_FONT_DIR ?? SYSTEM_DIR;
  const path = join(dir, name);
  if (!existsSync(path)) {
    throw new Error(`${path} is missing: install the Debian package fonts-liberation (scripts/install.sh) or set TARVO_PDF_FONT_DIR`);
  }
  return path;
}

export function pdfFontAssets(): Plugin {
  const names = Object.values(WIDE_FILES);
  return {
    name: 'tarvo-pdf-font-assets',
    generateBundle() {
      for (const name of names) {
        this.emitFile({ type: 'asset', fileName: `${PDF_FONT_DIR.slice(1)}/${name}`, source: readFileSync(fontFile(name)) });
      }
    },
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const name = names.find((n) => req.url === `${PDF_FONT_DIR}/${n}`);
        if (!name) return next();
        res.setHeader('Content-Type', 'font/ttf');
        res.end(readFileSync(fontFile(name)));
      });
    },
  };
}
