#!/usr/bin/env node
// Draws the group logo (mark + "Brunela Tarvo" wordmark) and the app icon.
// Everything is plain geometry rendered through signed distance fields and
// written as PNG with node:zlib, so the same script always yields the same
// bytes and needs no font, image library or network.
//
//   node scripts/make-logos.mjs            writes web/public/brunela-tarvo-logo.png and favicon.png
//   node scripts/make-logos.mjs --preview  also writes preview sheets (dark and white) to .cache/logos/

import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { encodePng } from './png.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');

// Colours: each mid tone keeps a contrast of at least 3.4:1 both on white and on
// the #262626 sidebar; the light outline lifts it further on dark backgrounds.
const GREEN = [0x2f, 0x8f, 0x5b];
const AMBER = [0xc4, 0x7a, 0x1c];
const CREAM = [0xf7, 0xf3, 0xea];

// ---------------------------------------------------------------- PNG writer

/** Premultiplied RGBA floats (0..1) → straight 8-bit RGBA. */
function premultipliedPixel(data, i, raw, o) {
  const a = data[i + 3];
  for (let c = 0; c < 3; c++) raw[o + c] = a > 0 ? Math.round(Math.min(1, data[i + c] / a) * 255) : 0;
  raw[o + 3] = Math.round(a * 255);
}

const toPng = (image) => encodePng(image, premultipliedPixel);

// ------------------------------------------------------- distance-field shapes

const len = (x, y) => Math.hypot(x, y);

function segmentDistance(px, py, [ax, ay], [bx, by]) {
  const dx = bx - ax;
  const dy = by - ay;
  const t = Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy || 1)));
  return len(px - ax - t * dx, py - ay - t * dy);
}

/** A monoline stroke along polylines: distance to the nearest segment minus half the weight. */
function strokes(polylines, weight) {
  const segments = [];
  for (const line of polylines) {
    for (let i = 0; i + 1 < line.length; i++) segments.push([line[i], line[i + 1]]);
    if (line.length === 1) segments.push([line[0], line[0]]);
  }
  let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
  for (const [a, b] of segments) {
    minX = Math.min(minX, a[0], b[0]); maxX = Math.max(maxX, a[0], b[0]);
    minY = Math.min(minY, a[1], b[1]); maxY = Math.max(maxY, a[1], b[1]);
  }
  const sdf = (x, y) => {
    let d = Infinity;
    for (const [a, b] of segments) d = Math.min(d, segmentDistance(x, y, a, b));
    return d - weight / 2;
  };
  sdf.bounds = [minX - weight, minY - weight, maxX + weight, maxY + weight];
  return sdf;
}

const circle = (cx, cy, r) => (x, y) => len(x - cx, y - cy) - r;
const intersect = (...fs) => (x, y) => Math.max(...fs.map((f) => f(x, y)));
const union = (...fs) => (x, y) => Math.min(...fs.map((f) => f(x, y)));
const subtract = (f, g) => (x, y) => Math.max(f(x, y), -g(x, y));
const grow = (f, by) => Object.assign((x, y) => f(x, y) - by, { bounds: f.bounds && f.bounds.map((v, i) => (i < 2 ? v - by : v + by)) });

/** Points of an arc; angles in degrees, counter-clockwise on screen (y grows downwards). */
function arc(cx, cy, r, from, to, steps = 48) {
  const pts = [];
  for (let i = 0; i <= steps; i++) {
    const a = ((from + ((to - from) * i) / steps) * Math.PI) / 180;
    pts.push([cx + r * Math.cos(a), cy - r * Math.sin(a)]);
  }
  return pts;
}

// ------------------------------------------------------------------ lettering

// Glyphs drawn in font units: baseline at y = 0, upwards positive, cap height
// 100, x-height 70. Each returns its polylines and its drawn width.
const X = 70;
const GLYPHS = {
  B: { w: 60, lines: [
    [[0, 0], [0, 100]],
    [[0, 100], [32, 100], ...arc(32, 76, 24, 90, -90).map(([x, y]) => [x, 152 - y]), [0, 52]],
    [[0, 52], [34, 52], ...arc(34, 26, 26, 90, -90).map(([x, y]) => [x, 52 - y]), [0, 0]],
  ] },
  r: { w: 40, lines: [[[0, 0], [0, X]], arc(30, 40, 30, 180, 80).map(([x, y]) => [x, 80 - y])] },
  u: { w: 52, lines: [[[0, X], ...arc(26, 26, 26, 180, 360).map(([x, y]) => [x, 52 - y]), [52, X]], [[52, X], [52, 0]]] },
  n: { w: 52, lines: [[[0, 0], [0, X]], [[0, 0], ...arc(26, 44, 26, 180, 0).map(([x, y]) => [x, 88 - y]), [52, 0]]] },
  e: { w: 62, lines: [[[4, 35], [62, 35], ...arc(31, 35, 31, 0, 318, 72).map(([x, y]) => [x, 70 - y])]] },
  l: { w: 0, lines: [[[0, 0], [0, 106]]] },
  a: { w: 62, lines: [arc(31, 35, 31, 0, 360, 72).map(([x, y]) => [x, 70 - y]), [[62, X], [62, 0]]] },
  T: { w: 66, lines: [[[0, 100], [66, 100]], [[33, 100], [33, 0]]] },
  v: { w: 58, lines: [[[0, X], [29, 0], [58, X]]] },
  o: { w: 66, lines: [arc(33, 35, 33, 0, 360, 72).map(([x, y]) => [x, 70 - y])] },
};

// Pairs that need to sit closer because of their open shapes.
const KERN = { Ta: -10, rv: -4, va: -6 };

/** Lays a word out at (left, baseline) in pixels; returns its stroke field and its right edge. */
function word(text, left, baseline, scale, weight, tracking) {
  const lines = [];
  let pen = 0;
  for (let i = 0; i < text.length; i++) {
    const glyph = GLYPHS[text[i]];
    if (!glyph) throw new Error(`no glyph for ${text[i]}`);
    for (const line of glyph.lines) lines.push(line.map(([x, y]) => [left + (pen + x) * scale, baseline - y * scale]));
    pen += glyph.w + tracking + (KERN[text.slice(i, i + 2)] ?? 0);
  }
  return { sdf: strokes(lines, weight), right: left + (pen - tracking) * scale + weight / 2 };
}

// ------------------------------------------------------------------- the mark

// A round seal holding a leaf pair sprouting from a bowl: fresh produce,
// carried home. Built at unit size around (0, 0), radius 1.
function mark(cx, cy, r) {
  const s = (f) => (x, y) => f((x - cx) / r, (y - cy) / r) * r;
  const seal = s(circle(0, 0, 1));
  const leaf = (ax, ay, bx, by, bulge) => {
    // A vesica: the overlap of two circles through both tips.
    const mx = (ax + bx) / 2, my = (ay + by) / 2;
    const half = Math.hypot(bx - ax, by - ay) / 2;
    const nx = -(by - ay) / (2 * half), ny = (bx - ax) / (2 * half);
    const rr = (half * half + bulge * bulge) / (2 * bulge);
    const off = rr - bulge;
    return intersect(circle(mx + nx * off, my + ny * off, rr), circle(mx - nx * off, my - ny * off, rr));
  };
  const rightLeaf = leaf(0.02, 0.1, 0.52, -0.52, 0.2);
  const leftLeaf = leaf(-0.02, 0.1, -0.42, -0.3, 0.14);
  const stem = strokes([[[0, 0.3], [0, 0.05]]], 0.1);
  const basket = intersect(circle(0, 0.24, 0.5), (_x, y) => 0.24 - y);
  const sprout = s(union(rightLeaf, leftLeaf, stem, basket));
  return { seal, sprout };
}

// ------------------------------------------------------------------ rendering

function blank(width, height) {
  return { width, height, data: new Float32Array(width * height * 4) };
}

/** Paints a shape (source-over); coverage from the distance field, one pixel of smoothing. */
function paint(image, sdf, [r, g, b], bounds) {
  const [x0, y0, x1, y1] = bounds ?? sdf.bounds ?? [0, 0, image.width, image.height];
  const fromX = Math.max(0, Math.floor(x0) - 1), toX = Math.min(image.width, Math.ceil(x1) + 1);
  const fromY = Math.max(0, Math.floor(y0) - 1), toY = Math.min(image.height, Math.ceil(y1) + 1);
  for (let y = fromY; y < toY; y++) {
    for (let x = fromX; x < toX; x++) {
      const cover = Math.max(0, Math.min(1, 0.5 - sdf(x + 0.5, y + 0.5)));
      if (cover === 0) continue;
      const i = (y * image.width + x) * 4;
      const keep = 1 - cover;
      image.data[i] = (r / 255) * cover + image.data[i] * keep;
      image.data[i + 1] = (g / 255) * cover + image.data[i + 1] * keep;
      image.data[i + 2] = (b / 255) * cover + image.data[i + 2] * keep;
      image.data[i + 3] = cover + image.data[i + 3] * keep;
    }
  }
}

function drawMark(image, cx, cy, r, outline) {
  const { seal, sprout } = mark(cx, cy, r);
  const box = [cx - r - outline - 2, cy - r - outline - 2, cx + r + outline + 2, cy + r + outline + 2];
  paint(image, grow(seal, outline), CREAM, box);
  paint(image, seal, GREEN, box);
  paint(image, sprout, CREAM, box);
}

// The client logo is 1683 × 935 px; the composition is drawn at a 520 × 205
// design size, scaled up and centred.
const LOGO_WIDTH = 1683;
const LOGO_HEIGHT = 935;

function logo() {
  const image = blank(LOGO_WIDTH, LOGO_HEIGHT);
  const s = 3.1;
  const ox = (LOGO_WIDTH - 520 * s) / 2;
  const oy = (LOGO_HEIGHT - 205 * s) / 2;
  drawMark(image, ox + 96 * s, oy + 102.5 * s, 78 * s, 5 * s);
  const scale = 0.68 * s;
  const weight = 12 * s;
  const outline = 3.5 * s;
  const top = word('Brunela', ox + 198 * s, oy + 92 * s, scale, weight, 18);
  const bottom = word('Tarvo', ox + 198 * s, oy + 180 * s, scale, weight, 18);
  for (const [w, colour] of [[top, GREEN], [bottom, AMBER]]) {
    paint(image, grow(w.sdf, outline), CREAM);
    paint(image, w.sdf, colour);
  }
  return { image, right: Math.max(top.right, bottom.right) };
}

function favicon() {
  const image = blank(256, 256);
  drawMark(image, 128, 128, 118, 7);
  return image;
}

/** The image composed over a solid background, for looking at it. */
function over(image, [r, g, b]) {
  const out = blank(image.width, image.height);
  for (let i = 0; i < image.data.length; i += 4) {
    const a = image.data[i + 3];
    out.data[i] = image.data[i] + (r / 255) * (1 - a);
    out.data[i + 1] = image.data[i + 1] + (g / 255) * (1 - a);
    out.data[i + 2] = image.data[i + 2] + (b / 255) * (1 - a);
    out.data[i + 3] = 1;
  }
  return out;
}

const { image: logoImage, right } = logo();
if (right > logoImage.width - 4) throw new Error(`wordmark runs out of the image (${right.toFixed(1)} px)`);
const iconImage = favicon();

const publicDir = join(root, 'web', 'public');
mkdirSync(publicDir, { recursive: true });
writeFileSync(join(publicDir, 'brunela-tarvo-logo.png'), toPng(logoImage));
writeFileSync(join(publicDir, 'favicon.png'), toPng(iconImage));

if (process.argv.includes('--preview')) {
  const dir = join(root, '.cache', 'logos');
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, 'logo-dark.png'), toPng(over(logoImage, [0x26, 0x26, 0x26])));
  writeFileSync(join(dir, 'logo-white.png'), toPng(over(logoImage, [0xff, 0xff, 0xff])));
  writeFileSync(join(dir, 'favicon-dark.png'), toPng(over(iconImage, [0x26, 0x26, 0x26])));
  writeFileSync(join(dir, 'favicon-white.png'), toPng(over(iconImage, [0xff, 0xff, 0xff])));
}
