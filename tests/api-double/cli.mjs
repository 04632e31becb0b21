#!/usr/bin/env node
// node tests/api-double/cli.mjs --port 0 [--host 127.0.0.1] [--https --cert FILE --key FILE] [--static DIR]
// Prints exactly one line "LISTENING <base-url>" on stdout once it accepts requests.
import { startDouble } from './server.mjs';

function parse(argv) {
  const opts = { port: 0, host: '127.0.0.1', https: false };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    const value = () => {
      const next = argv[++i];
      if (next === undefined) throw new Error(`${arg} precisa de um valor`);
      return next;
    };
    if (arg === '--port') opts.port = Number(value());
    else if (arg === '--host') opts.host = value();
    else if (arg === '--https') opts.https = true;
    else if (arg === '--cert') opts.cert = value();
    else if (arg === '--key') opts.key = value();
    else if (arg === '--static') opts.staticDir = value();
    else throw new Error(`opção desconhecida: ${arg}`);
  }
  if (!Number.isInteger(opts.port) || opts.port < 0 || opts.port > 65535) throw new Error('porta inválida');
  if (opts.https && (!opts.cert || !opts.key)) throw new Error('--https precisa de --cert e --key');
  return opts;
}

try {
  const double = await startDouble(parse(process.argv.slice(2)));
  process.stdout.write(`LISTENING ${double.url}\n`);
  const stop = () => double.close().then(() => process.exit(0));
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
} catch (failure) {
  process.stderr.write(`api-double: ${failure?.message ?? failure}\n`);
  process.exit(2);
}
