import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

const repoRoot = fileURLToPath(new URL('../..', import.meta.url));

// Real browser and real servers: one worker, generous timeouts.
export default defineConfig({
  root: repoRoot,
  test: {
    include: ['tests/e2e/**/*.e2e.ts', 'tests/api-double/**/*.test.ts'],
    environment: 'node',
    pool: 'forks',
    maxWorkers: 1,
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 120_000,
  },
});
