#!/usr/bin/env node
// A release-feed double for the update tests, over HTTPS on loopback.
//   node update_feed.mjs --port 0 --host 127.0.0.1 --https --cert FILE --key FILE
// Prints "LISTENING <base-url>" once it accepts requests.
// POST /__double/switch {"path", "body" (base64), "mode"}: serves `body` at `path`.
//   mode "plain" (with Content-Length), "chunked" (without), "truncate" (half, then the
//   connection drops), "stall" (headers, then nothing), "fail" (500), "endless" (bytes
//   without end, no Content-Length), "huge" (Content-Length 64 GiB, then bytes without end).
// POST /__double/reset clears the routes and the log; GET /__double/log lists the requests.
import { createServer } from 'node:https';
import { readFileSync } from 'node:fs';

const args = process.argv.slice(2);
const option = (name) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : undefined;
};
const routes = new Map();
const log = [];
const stalled = new Set();

const readBody = (req) =>
  new Promise((resolve) => {
    const parts = [];
    req.on('data', (part) => parts.push(part));
    req.on('end', () => resolve(Buffer.concat(parts).toString('utf8')));
  });

const server = createServer({ cert: readFileSync(option('--cert')), key: readFileSync(option('--key')) }, async (req, res) => {
  const path = new URL(req.url, 'https://feed').pathname;
  if (path === '/__double/reset') {
    routes.clear();
    log.length = 0;
    for (const socket of stalled) socket.destroy();
    stalled.clear();
    return res.end('{}');
  }
  if (path === '/__double/switch') {
    const rule = JSON.parse(await readBody(req));
    routes.set(rule.path, { body: Buffer.from(rule.body ?? '', 'base64'), mode: rule.mode ?? 'plain' });
    return res.end('{}');
  }
  if (path === '/__double/log') {
    res.setHeader('Content-Type', 'application/json');
    return res.end(JSON.stringify(log));
  }
  log.push({ method: req.method, path });
  const route = routes.get(path);
  if (!route) {
    res.statusCode = 404;
    return res.end('not found');
  }
  switch (route.mode) {
    case 'fail':
      res.statusCode = 500;
      return res.end('falhou');
    case 'stall':
      stalled.add(req.socket);
      res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
      return res.flushHeaders();
    case 'endless':
    case 'huge': {
      const headers = route.mode === 'huge' ? { 'Content-Length': String(64 * 1024 ** 3) } : {};
      res.writeHead(200, headers);
      const block = Buffer.alloc(64 * 1024, 0x41);
      const pump = () => {
        while (!res.destroyed && res.write(block));
        if (!res.destroyed) res.once('drain', pump);
      };
      res.on('error', () => {});
      return pump();
    }
    case 'truncate': {
      res.writeHead(200, { 'Content-Length': String(route.body.length) });
      res.write(route.body.subarray(0, Math.floor(route.body.length / 2)));
      return setTimeout(() => req.socket.destroy(), 50);
    }
    case 'chunked': {
      res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
      const step = Math.max(1, Math.ceil(route.body.length / 4));
      let at = 0;
      const next = () => {
        if (at >= route.body.length) return res.end();
        res.write(route.body.subarray(at, at + step));
        at += step;
        setTimeout(next, 5);
      };
      return next();
    }
    default:
      res.writeHead(200, { 'Content-Length': String(route.body.length) });
      return res.end(route.body);
  }
});

server.listen(Number(option('--port') ?? 0), option('--host') ?? '127.0.0.1', () => {
  const { port } = server.address();
  process.stdout.write(`LISTENING https://127.0.0.1:${port}\n`);
});
process.on('SIGTERM', () => process.exit(0));
