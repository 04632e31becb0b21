// Starts the real tarvo-server on a free port with the browser build on the
// same origin, in a throw-away data folder, and calls it from Node.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { request } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { DIST, ensureBuilt } from '../../e2e/browser.ts';

export interface RealServer {
  /** What the server printed, e.g. "https://tarvo.localhost:40123" (no trailing slash). */
  url: string;
  call(method: string, path: string, body?: unknown, cookie?: string): Promise<{ status: number; json: any; cookie: string }>;
  close(): Promise<void>;
}

export async function startRealServer(): Promise<RealServer> {
  const binary = process.env.TARVO_SERVER_BIN;
  if (!binary) throw new Error('TARVO_SERVER_BIN não definido (scripts/test-server.sh o define)');
  ensureBuilt();
  const data = mkdtempSync(join(tmpdir(), 'tarvo-e2e-server-'));
  const child: ChildProcess = spawn(binary, ['--data', data, '--port', '0', '--static', DIST], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = await new Promise<string>((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(`tarvo-server terminou (${code})`)));
    createInterface({ input: child.stdout! }).on('line', (line) => {
      if (line.startsWith('LISTENING ')) resolve(line.slice(10).replace(/\/$/, ''));
    });
  });
  const ca = readFileSync(join(data, 'tls', 'server.crt'));
  const port = Number(new URL(url).port);
  const call: RealServer['call'] = (method, path, body, cookie) =>
    new Promise((resolve, reject) => {
      const text = body === undefined ? undefined : JSON.stringify(body);
      const req = request(
        {
          host: '127.0.0.1',
          port,
          servername: 'tarvo.localhost',
          ca,
          method,
          path,
          headers: {
            Origin: url,
            Host: new URL(url).host,
            ...(text ? { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(text) } : {}),
            ...(cookie ? { Cookie: cookie } : {}),
          },
        },
        (res) => {
          let raw = '';
          res.setEncoding('utf8');
          res.on('data', (chunk) => (raw += chunk));
          res.on('end', () =>
            resolve({
              status: res.statusCode ?? 0,
              json: JSON.parse(raw),
              cookie: (res.headers['set-cookie']?.[0] ?? '').split(';')[0],
            }),
          );
        },
      );
      req.on('error', reject);
      req.end(text);
    });
  return {
    url,
    call,
    close: async () => {
      child.kill('SIGTERM');
      await new Promise((r) => child.once('exit', r));
      rmSync(data, { recursive: true, force: true });
    },
  };
}
