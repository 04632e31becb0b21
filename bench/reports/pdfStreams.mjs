// The size a PDF would have with every stream deflated at zlib's best level,
// and with none deflated: the yardsticks of the report files' size. A stream
// is found by its dictionary's /Length, as jsPDF writes them.
import { deflateSync, inflateSync } from 'node:zlib';

export function streamSizes(bytes) {
  const text = Buffer.from(bytes).toString('latin1');
  const head = /<<((?:(?!>>)[^])*?)\/Length (\d+)((?:(?!>>)[^])*)>>\s*stream\r?\n/g;
  let plain = bytes.length;
  let best = bytes.length;
  let streams = 0;
  for (const m of text.matchAll(head)) {
    const length = Number(m[2]);
    const start = m.index + m[0].length;
    const data = Buffer.from(bytes.subarray(start, start + length));
    const deflated = /\/FlateDecode/.test(m[1] + m[3]);
    const raw = deflated ? inflateSync(data) : data;
    plain += raw.length - length;
    best += deflateSync(raw, { level: 9 }).length - length + (deflated ? 0 : '/Filter /FlateDecode\n'.length);
    streams += 1;
  }
  return { bytes: bytes.length, plain, best, streams };
}
