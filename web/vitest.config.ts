import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';
import { availableParallelism } from 'node:os';
import { buildSettings } from './build-settings.ts';

const webRoot = fileURLToPath(new URL('.', import.meta.url));

export default defineConfig({
  root: webRoot,
  plugins: [react()],
  define: buildSettings(),
  test: {
    include: ['**/*.test.ts', '**/*.test.tsx'],
    environment: 'node',
    // Steady on a loaded two-core machine: at most four workers (one per core
    // below that), and timeouts that fit the slowest honest case under load
    // (a jsdom dialog test or a document build took 6–11 s with the machine
    // busy) rather than the 5 s default. No test depends on the clock's speed.
    pool: 'forks',
    maxWorkers: Math.max(1, Math.min(4, availableParallelism())),
    testTimeout: 30_000,
    hookTimeout: 30_000,
  },
});
