import { e2eConfig } from '../../e2e/vitest.base.ts';

// The browser build against the real tarvo-server (TARVO_SERVER_BIN).
export default e2eConfig(['tests/server/e2e/**/*.e2e.ts'], 90_000);
