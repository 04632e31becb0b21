// Unused files, exports and dependencies. `knip` checks the whole repository
// (tests and benchmarks count as readers); `knip --production` checks the
// shipped application alone, so an export that only a test reads is unused
// there: a rule worth testing is worth calling.
import type { KnipConfig } from 'knip';

const config: KnipConfig = {
  // The bridge programs are embedded into the host by the build, not imported.
  entry: ['web/main.tsx!', 'src/host/bridge/*.js', 'tests/**/*.{ts,mjs}', 'bench/**/*.mjs', 'scripts/*.mjs'],
  project: [
    'web/**/*.{ts,tsx}!',
    // Test fixtures and the build's own helpers are not shipped.
    '!web/**/test{Records,Support}.ts!',
    '!web/{build-settings,inline-script-hashes,pdf-font-assets}.ts!',
    'tests/**/*.{ts,mjs,mts}',
    'bench/**/*.{mjs,mts}',
    'scripts/*.mjs',
    'src/**/*.js',
  ],
  // A name the module itself uses is no dead code; only exports nothing needs are.
  ignoreExportsUsedInFile: true,
  postcss: { config: ['web/postcss.config.js'] },
  tailwind: { config: ['web/tailwind.config.js'] },
  // Vite's own bundler, which the benchmarks call at vite's version.
  ignoreDependencies: ['rolldown'],
  // Debian tools the tests call.
  ignoreBinaries: ['openssl', 'pdftotext', 'pdfinfo'],
  // The reports benchmark's page imports its bundle from the served site.
  ignoreUnresolved: ['/bench.js'],
};

export default config;
