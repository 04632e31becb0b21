// PNG writer for the asset scripts: 8-bit RGBA, no filter, no interlace,
// compressed with node:zlib, so the same pixels always give the same bytes.

import { deflateSync } from 'node:zlib';

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/**
 * Float RGBA pixels → PNG bytes. The scripts keep their pixels in different
 * alpha conventions, so each passes `writePixel(data, i, raw, o)`, which turns
 * the pixel at data[i..i+3] into four bytes at raw[o..o+3].
 */
export function encodePng({ width, height, data }, writePixel) {
  const stride = width * 4 + 1;
  const raw = Buffer.alloc(stride * height); // each row's filter byte stays 0: none
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) writePixel(data, (y * width + x) * 4, raw, y * stride + 1 + x * 4);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 6, 0, 0, 0], 8); // 8-bit RGBA, no interlace
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}
