import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';
import { buildSettings, employerCnpjWarning } from './build-settings.ts';
import { staticHeadersWithScriptHashes } from './inline-script-hashes.ts';
import { pdfFontAssets } from './pdf-font-assets.ts';

const webRoot = fileURLToPath(new URL('.', import.meta.url));
const repoRoot = fileURLToPath(new URL('..', import.meta.url));

// Two builds from one source: the web-site build (dist/) and the desktop build
// (dist-desktop/), which the native host embeds.
export default defineConfig(({ mode }) => ({
  root: webRoot,
  publicDir: 'public',
  base: '/',
  plugins: [
    react(),
    staticHeadersWithScriptHashes(),
    pdfFontAssets(),
    {
      name: 'tarvo-employer-cnpj-warning',
      apply: 'build',
      // Said at the start and again at the end, where it is not scrolled away.
      buildStart() {
        const warning = employerCnpjWarning();
        if (warning) console.warn(`\n${warning}\n`);
      },
      closeBundle() {
        const warning = employerCnpjWarning();
        if (warning) console.warn(`\n${warning}\n`);
      },
    },
  ],
  define: buildSettings(),
  build: {
    outDir: mode === 'desktop' ? `${repoRoot}dist-desktop` : `${repoRoot}dist`,
    emptyOutDir: true,
    target: 'es2022',
    chunkSizeWarningLimit: 2000,
  },
  server: { host: 'localhost', port: 5173 },
}));
