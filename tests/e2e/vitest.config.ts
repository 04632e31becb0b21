import { e2eConfig } from './vitest.base.ts';

// The built site against the API double.
export default e2eConfig(['tests/e2e/**/*.e2e.ts', 'tests/api-double/**/*.test.ts']);
