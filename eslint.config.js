// Lint of the web application, its end-to-end tests, the API double, the web
// benchmarks and the host's bridge scripts. The layer rules are not here: the
// architecture test in web/ checks them.
import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';

export default tseslint.config(
  { ignores: ['**/node_modules/**', '**/dist/**', '**/build*/**', 'bench/results/**'] },
  {
    files: [
      'web/**/*.{ts,tsx,js,mjs}',
      'tests/*.{ts,mjs,mts}',
      'tests/e2e/**/*.{ts,mjs,mts}',
      'tests/api-double/**/*.{ts,mjs,mts}',
      'tests/server/e2e/**/*.ts',
      'bench/web/**/*.{ts,mjs,mts}',
      'src/**/*.js',
    ],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: {
      ecmaVersion: 2023,
      sourceType: 'module',
      globals: { ...globals.browser, ...globals.node },
    },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: {
      // Like the compiler's noUnused*: a leading underscore names a value left out on purpose.
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_', caughtErrorsIgnorePattern: '^_' }],
    },
  },
  {
    // React lives in web/ only (the end-to-end helpers' use* names are no hooks).
    files: ['web/**/*.{ts,tsx}'],
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
    },
  },
  {
    // The tests read the servers' JSON answers loosely.
    files: ['tests/**'],
    rules: { '@typescript-eslint/no-explicit-any': 'off' },
  },
  {
    // The bridge scripts run inside the page the host shows, not in Node.
    files: ['src/**/*.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.browser } },
  },
);
