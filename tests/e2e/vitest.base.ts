import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

const repoRoot = fileURLToPath(new URL('../..', import.meta.url));

/** Real browser and real servers: one worker, one file at a time, generous timeouts. */
export function e2eConfig(include: string[], testTimeout = 60_000) {
  return defineConfig({
    root: repoRoot,
    test: {
      include,
      environment: 'node',
      pool: 'forks',
      maxWorkers: 1,
      fileParallelism: false,
      testTimeout,
      hookTimeout: 120_000,
    },
  });
}
