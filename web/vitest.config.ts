import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';
import { buildSettings } from './build-settings.ts';

const webRoot = fileURLToPath(new URL('.', import.meta.url));

export default defineConfig({
  root: webRoot,
  plugins: [react()],
  define: buildSettings(),
  test: {
    include: ['**/*.test.ts', '**/*.test.tsx'],
    environment: 'node',
  },
});
