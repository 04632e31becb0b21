#!/usr/bin/env node
// Draws the two company logos of the administrative documents and the two
// blank cash-office forms. The logos are plain geometry (a stroke lettering
// and shapes rendered through distance fields, written as PNG with node:zlib);
// the forms are drawn with jsPDF and its standard fonts, with a fixed creation
// date and file id. No font file, image library or network is needed, and
// every run writes the same bytes.
//
//   node scripts/make-document-assets.mjs [folder]
//
// writes into web/public (or the folder given):
//   dravik-gestao-logo.png      employer company, 765 × 489
//   radar-tarvo-solvenda.png    group, 178 × 100
//   sangria-e-despesa.pdf       blank form, A4 portrait
//   fechamento-geral-caixa.pdf  blank form, A4 portrait
//
// addCompanyLogo draws the logos at width ÷ 1.56 and width ÷ 1.78: keep the
// pixel sizes when redrawing them.

import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { jsPDF } from 'jspdf';
import { encodePng } from './png.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const outputDir = process.argv[2] ?? join(root, 'web', 'public');

// ---------------------------------------------------------------- PNG writer

/** Straight-alpha RGBA floats (0..1) → 8-bit RGBA. */
function straightPixel(data, i, raw, o) {
  const a = data[i + 3];
  for (let c = 0; c < 3; c++) raw[o + c] = a > 0 ? Math.round(Math.min(1, Math.max(0, data[i + c])) * 255) : 0;
  raw[o + 3] = Math.round(Math.min(1, a) * 255);
}

const toPng = (image) => encodePng(image, straightPixel);

// ---------------------------------------------------------------- raster

function createImage(width, height) {
  return { width, height, data: new Float32Array(width * height * 4) };
}

/**
 * Paints a shape given by its signed distance (px, negative inside) in one
 * colour, anti-aliased over one pixel, composited over what is there.
 */
function paint(image, distance, rgb, opacity = 1, box = [0, 0, image.width, image.height]) {
  const [x0, y0, x1, y1] = box.map((v, i) => Math.max(0, Math.min(i % 2 ? image.height : image.width, Math.round(v))));
  const [r, g, b] = rgb.map((v) => v / 255);
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const cover = Math.min(1, Math.max(0, 0.5 - distance(x + 0.5, y + 0.5)));
      const a = cover * (typeof opacity === 'function' ? opacity(x + 0.5, y + 0.5) : opacity);
      if (a <= 0) continue;
      const i = (y * image.width + x) * 4;
      const da = image.data[i + 3];
      const oa = a + da * (1 - a);
      image.data[i] = (r * a + image.data[i] * da * (1 - a)) / oa;
      image.data[i + 1] = (g * a + image.data[i + 1] * da * (1 - a)) / oa;
      image.data[i + 2] = (b * a + image.data[i + 2] * da * (1 - a)) / oa;
      image.data[i + 3] = oa;
    }
  }
}

function segmentDistance(px, py, ax, ay, bx, by) {
  const dx = bx - ax;
  const dy = by - ay;
  const len2 = dx * dx + dy * dy;
  const t = len2 === 0 ? 0 : Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / len2));
  return Math.hypot(px - ax - t * dx, py - ay - t * dy);
}

const TAU = Math.PI * 2;
const rad = (deg) => (deg * Math.PI) / 180;

/** Distance to a circular arc from angle a0 to a1 (degrees, y down, a1 > a0). */
function arcDistance(px, py, cx, cy, r, a0, a1) {
  let angle = Math.atan2(py - cy, px - cx);
  const start = rad(a0);
  while (angle < start) angle += TAU;
  while (angle >= start + TAU) angle -= TAU;
  if (angle <= rad(a1)) return Math.abs(Math.hypot(px - cx, py - cy) - r);
  const e0 = [cx + r * Math.cos(rad(a0)), cy + r * Math.sin(rad(a0))];
  const e1 = [cx + r * Math.cos(rad(a1)), cy + r * Math.sin(rad(a1))];
  return Math.min(Math.hypot(px - e0[0], py - e0[1]), Math.hypot(px - e1[0], py - e1[1]));
}

function roundedRectDistance(px, py, x, y, w, h, radius) {
  const cx = x + w / 2;
  const cy = y + h / 2;
  const qx = Math.abs(px - cx) - (w / 2 - radius);
  const qy = Math.abs(py - cy) - (h / 2 - radius);
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - radius;
}

// ---------------------------------------------------------------- lettering

// A geometric stroke lettering on a cap height of 1 (y down). Each glyph is a
// width and a list of strokes: polylines [x, y, x, y, ...] or arcs
// { arc: [cx, cy, r, fromDeg, toDeg] }.
const GLYPHS = {
  A: [0.72, [[0, 1, 0.36, 0, 0.72, 1], [0.14, 0.62, 0.58, 0.62]]],
  D: [0.78, [[0.28, 0, 0, 0, 0, 1, 0.28, 1], { arc: [0.28, 0.5, 0.5, -90, 90] }]],
  E: [0.58, [[0.58, 0, 0, 0, 0, 1, 0.58, 1], [0, 0.5, 0.48, 0.5]]],
  G: [0.98, [{ arc: [0.5, 0.5, 0.5, 18, 318] }, [0.56, 0.56, 0.98, 0.56, 0.98, 0.66]]],
  I: [0, [[0, 0, 0, 1]]],
  K: [0.64, [[0, 0, 0, 1], [0.62, 0, 0, 0.62], [0.2, 0.42, 0.64, 1]]],
  L: [0.54, [[0, 0, 0, 1, 0.54, 1]]],
  N: [0.72, [[0, 1, 0, 0, 0.72, 1, 0.72, 0]]],
  O: [1, [{ arc: [0.5, 0.5, 0.5, 0, 360] }]],
  R: [0.68, [[0, 1, 0, 0, 0.4, 0], { arc: [0.4, 0.27, 0.27, -90, 90] }, [0.4, 0.54, 0, 0.54], [0.36, 0.54, 0.68, 1]]],
  S: [0.6, [{ arc: [0.3, 0.25, 0.25, -270, -25] }, { arc: [0.3, 0.75, 0.25, -90, 155] }]],
  T: [0.7, [[0, 0, 0.7, 0], [0.35, 0, 0.35, 1]]],
  V: [0.72, [[0, 0, 0.36, 1, 0.72, 0]]],
  // Ã: the A with a tilde above the cap height.
  Ã: [0.72, [[0, 1, 0.36, 0, 0.72, 1], [0.14, 0.62, 0.58, 0.62], [0.12, -0.16, 0.22, -0.24, 0.34, -0.2, 0.46, -0.14, 0.58, -0.22]]],
};

/** Strokes of a word in pixels: cap height `size`, `tracking` × size between letters. */
function layoutWord(word, size, tracking) {
  const strokes = [];
  let x = 0;
  for (const letter of word) {
    const [width, glyph] = GLYPHS[letter];
    for (const s of glyph) {
      if (Array.isArray(s)) strokes.push({ line: s.map((v, i) => (i % 2 ? v * size : x + v * size)) });
      else {
        const [cx, cy, r, a0, a1] = s.arc;
        strokes.push({ arc: [x + cx * size, cy * size, r * size, a0, a1] });
      }
    }
    x += (width + tracking) * size;
  }
  return { strokes, width: x - tracking * size };
}

function strokesDistance(strokes, px, py) {
  let d = Infinity;
  for (const s of strokes) {
    if (s.line) {
      const p = s.line;
      for (let i = 0; i + 3 < p.length; i += 2) d = Math.min(d, segmentDistance(px, py, p[i], p[i + 1], p[i + 2], p[i + 3]));
    } else {
      const [cx, cy, r, a0, a1] = s.arc;
      d = Math.min(d, arcDistance(px, py, cx, cy, r, a0, a1));
    }
  }
  return d;
}

/** Draws a word centred on `centerX` with its cap line at `top`. */
function drawWord(image, word, { centerX, left, top, size, stroke, tracking, rgb }) {
  const { strokes, width } = layoutWord(word, size, tracking);
  const x0 = left ?? centerX - width / 2;
  const moved = strokes.map((s) =>
    s.line ? { line: s.line.map((v, i) => (i % 2 ? v + top : v + x0)) } : { arc: [s.arc[0] + x0, s.arc[1] + top, ...s.arc.slice(2)] },
  );
  const pad = stroke + 2;
  const box = [x0 - pad, top - size * 0.3 - pad, x0 + width + pad, top + size + pad];
  paint(image, (x, y) => strokesDistance(moved, x, y) - stroke / 2, rgb, 1, box);
  return { left: x0, right: x0 + width };
}

// ---------------------------------------------------------------- logos

const NAVY = [27, 54, 93];
const TEAL = [13, 148, 136];
const TEAL_LIGHT = [45, 212, 191];
const WHITE = [255, 255, 255];

/** The employer company: a badge with rising bars and an arrow over "DRAVIK / GESTÃO". */
function drawEmployerLogo() {
  const image = createImage(765, 489);
  const cx = 382.5;
  paint(image, (x, y) => roundedRectDistance(x, y, cx - 75, 50, 150, 150, 34), NAVY);
  const bars = [
    [cx - 42, 140],
    [cx, 120],
    [cx + 42, 100],
  ];
  for (const [bx, top] of bars) paint(image, (x, y) => segmentDistance(x, y, bx, top, bx, 172) - 11, WHITE);
  const arrow = [cx - 62, 110, cx - 20, 88, cx + 14, 98, cx + 60, 62];
  const head = [cx + 38, 64, cx + 60, 62, cx + 58, 84];
  paint(image, (x, y) => strokesDistance([{ line: arrow }, { line: head }], x, y) - 5.5, TEAL_LIGHT);

  drawWord(image, 'DRAVIK', { centerX: cx, top: 236, size: 116, stroke: 24, tracking: 0.3, rgb: NAVY });
  const { left, right } = drawWord(image, 'GESTÃO', { centerX: cx, top: 396, size: 44, stroke: 8, tracking: 0.62, rgb: TEAL });
  paint(image, (x, y) => segmentDistance(x, y, left - 78, 418, left - 26, 418) - 2.5, NAVY);
  paint(image, (x, y) => segmentDistance(x, y, right + 26, 418, right + 78, 418) - 2.5, NAVY);
  return image;
}

const FOREST = [14, 78, 62];
const MINT = [134, 239, 172];
const RING = [74, 160, 120];
const AMBER = [245, 158, 11];
const INK = [15, 23, 42];

/** The group: a radar screen beside "TARVO / SOLVENDA". */
function drawGroupLogo() {
  const image = createImage(178, 100);
  const cx = 48;
  const cy = 50;
  const r = 42;
  paint(image, (x, y) => Math.hypot(x - cx, y - cy) - r, FOREST);
  for (const ring of [14, 28]) paint(image, (x, y) => Math.abs(Math.hypot(x - cx, y - cy) - ring) - 0.8, RING);
  paint(image, (x, y) => Math.min(segmentDistance(x, y, cx - r + 4, cy, cx + r - 4, cy), segmentDistance(x, y, cx, cy - r + 4, cx, cy + r - 4)) - 0.5, RING);
  // The sweep: a wedge that fades away behind its leading edge.
  const lead = rad(-35);
  const span = rad(70);
  const behind = (x, y) => {
    let a = lead - Math.atan2(y - cy, x - cx);
    while (a < 0) a += TAU;
    return a;
  };
  paint(
    image,
    (x, y) => (behind(x, y) <= span ? Math.hypot(x - cx, y - cy) - (r - 3) : 1),
    MINT,
    (x, y) => 0.55 * (1 - behind(x, y) / span),
  );
  paint(image, (x, y) => segmentDistance(x, y, cx, cy, cx + (r - 3) * Math.cos(lead), cy + (r - 3) * Math.sin(lead)) - 1.1, MINT);
  paint(image, (x, y) => Math.hypot(x - (cx + 24 * Math.cos(rad(-62))), y - (cy + 24 * Math.sin(rad(-62)))) - 4, AMBER);
  paint(image, (x, y) => Math.hypot(x - cx, y - cy) - 2.6, MINT);
  paint(image, (x, y) => Math.abs(Math.hypot(x - cx, y - cy) - r) - 1.2, FOREST);

  // Both words centred in the space right of the radar (x 100 to 175).
  drawWord(image, 'TARVO', { centerX: 137.5, top: 32, size: 15.5, stroke: 3.4, tracking: 0.2, rgb: INK });
  drawWord(image, 'SOLVENDA', { centerX: 137.5, top: 58, size: 8.4, stroke: 1.8, tracking: 0.3, rgb: FOREST });
  return image;
}

// ---------------------------------------------------------------- blank forms

// The forms are printed and filled by hand: black rules, light grey heads.
const FIXED_DATE = "D:20260101000000+00'00'";

function newForm(format, fileId, title) {
  const doc = new jsPDF({ orientation: 'portrait', unit: 'pt', format, compress: true });
  doc.setCreationDate(FIXED_DATE);
  doc.setFileId(fileId);
  doc.setProperties({ title, creator: 'Tarvo', subject: 'Formulário em branco' });
  doc.setDrawColor(0, 0, 0);
  doc.setTextColor(0, 0, 0);
  doc.setLineWidth(0.8);
  return doc;
}

function bytesOf(doc) {
  return Buffer.from(doc.output('arraybuffer'));
}

function cell(doc, x, y, w, h, text, { bold = false, size = 9, align = 'left', fill = false } = {}) {
  if (fill) {
    doc.setFillColor(225, 225, 225);
    doc.rect(x, y, w, h, 'FD');
  } else doc.rect(x, y, w, h);
  if (!text) return;
  doc.setFont('helvetica', bold ? 'bold' : 'normal');
  doc.setFontSize(size);
  const tx = align === 'center' ? x + w / 2 : x + 5;
  doc.text(text, tx, y + h / 2, { align, baseline: 'middle' });
}

/** "Sangrias e Despesas": two 30-row tables side by side. */
function drawCashWithdrawalForm() {
  const doc = newForm([595.32, 841.92], '5A4E1C0B7F3D2E6A9B8C1D0E2F3A4B5C', 'Sangrias e Despesas');
  const margin = 28;
  const gap = 14;
  const half = (595.32 - 2 * margin - gap) / 2;
  const lefts = [margin, margin + half + gap];
  const headings = ['SANGRIAS DIÁRIA', 'DESPESAS'];

  lefts.forEach((x, i) => cell(doc, x, 30, half, 30, headings[i], { bold: true, size: 14, align: 'center', fill: true }));

  doc.setFont('helvetica', 'bold');
  doc.setFontSize(12);
  doc.text('DATA:', margin, 90);
  doc.setLineWidth(0.6);
  const blanks = [
    [margin + 44, margin + 94],
    [margin + 108, margin + 158],
    [margin + 172, margin + 246],
  ];
  blanks.forEach(([a, b], i) => {
    doc.line(a, 92, b, 92);
    if (i < 2) doc.text('/', b + 4, 90);
  });
  doc.setLineWidth(0.8);

  const columns = [
    ['Nº', 24],
    ['VALOR', 62],
    ['NOME', half - 24 - 62 - 70],
    ['ASSINAT.', 70],
  ];
  const top = 108;
  const rowHeight = 20.5;
  for (const x0 of lefts) {
    let x = x0;
    for (const [label, w] of columns) {
      cell(doc, x, top, w, rowHeight, label, { bold: true, size: 9, align: 'center', fill: true });
      x += w;
    }
    for (let row = 1; row <= 30; row++) {
      let cx = x0;
      const y = top + row * rowHeight;
      columns.forEach(([, w], c) => {
        cell(doc, cx, y, w, rowHeight, c === 0 ? String(row) : '', { size: 9, align: 'center' });
        cx += w;
      });
    }
  }

  const footY = top + 31 * rowHeight + 40;
  doc.setFont('helvetica', 'bold');
  doc.setFontSize(11);
  doc.text('Conferido por:', margin, footY);
  doc.setLineWidth(0.6);
  doc.line(margin + 84, footY + 2, margin + 330, footY + 2);
  doc.text('Valor:', margin + 350, footY);
  doc.line(margin + 386, footY + 2, 595.32 - margin, footY + 2);
  return doc;
}

/** "Fechamento de Caixa": identification, card terminal tables, totals and signatures. */
function drawCashClosingForm() {
  const doc = newForm('a4', '3C9D2B7A1E4F6A8B0C2D4E6F8A1B3C5D', 'Fechamento Geral de Caixa');
  const width = doc.internal.pageSize.getWidth();
  const margin = 36;
  const inner = width - 2 * margin;

  doc.setFont('helvetica', 'bold');
  doc.setFontSize(15);
  doc.text('FECHAMENTO GERAL DE CAIXA', width / 2, 56, { align: 'center' });
  const titleWidth = doc.getTextWidth('FECHAMENTO GERAL DE CAIXA');
  doc.setLineWidth(1.2);
  doc.line(width / 2 - titleWidth / 2, 62, width / 2 + titleWidth / 2, 62);
  doc.setLineWidth(0.8);

  doc.setFontSize(11);
  doc.text('DATA:', margin, 96);
  doc.setLineWidth(0.6);
  doc.line(margin + 40, 98, margin + 220, 98);
  doc.setLineWidth(0.8);

  // Identification: four labelled boxes, two by two.
  const boxW = inner / 2;
  const boxH = 34;
  ['LOJA', 'OPERADORA', 'CAIXA', 'CÓD. OP.'].forEach((label, i) => {
    const x = margin + (i % 2) * boxW;
    const y = 112 + Math.floor(i / 2) * boxH;
    doc.rect(x, y, boxW, boxH);
    doc.setFont('helvetica', 'bold');
    doc.setFontSize(8);
    doc.text(label, x + 5, y + 10);
  });

  // Card terminal: credit on the left; debit and other receipts on the right.
  const bandY = 200;
  cell(doc, margin, bandY, inner, 22, 'CARTÕES TERMINAL REDE', { bold: true, size: 11, align: 'center', fill: true });
  const tableGap = 12;
  const tableW = (inner - tableGap) / 2;
  const nameW = tableW * 0.58;
  const rowH = 21;
  const rightX = margin + tableW + tableGap;
  const tableTop = bandY + 22 + 8;
  const rows = (x, y, names) =>
    names.forEach((name, i) => {
      cell(doc, x, y + i * rowH, nameW, rowH, name, { size: 9 });
      cell(doc, x + nameW, y + i * rowH, tableW - nameW, rowH, 'R$', { size: 9 });
    });
  cell(doc, margin, tableTop, tableW, rowH, 'CRÉDITO', { bold: true, size: 10, align: 'center', fill: true });
  rows(margin, tableTop + rowH, ['MASTERCARD', 'VISA', 'CRED SYSTEM', 'DINERS CLUB', 'HIPERCARD', 'À VISTA', 'ELO', 'AMERICAN EXPRESS']);
  cell(doc, rightX, tableTop, tableW, rowH, 'DÉBITO', { bold: true, size: 10, align: 'center', fill: true });
  rows(rightX, tableTop + rowH, ['MAESTRO', 'VISA ELECTRON', 'ELO']);
  const otherTop = tableTop + 4 * rowH + 8;
  cell(doc, rightX, otherTop, tableW, rowH, 'OUTROS', { bold: true, size: 10, align: 'center', fill: true });
  cell(doc, rightX, otherTop + rowH, tableW, rowH, 'RECEBIMENTOS', { bold: true, size: 9, align: 'center' });
  rows(rightX, otherTop + 2 * rowH, ['PIX POS', 'PIX QR CODE']);

  // Totals: one labelled box each, the amount written on the right.
  const totals = [
    'TOTAL CARTÃO TERMINAL REDE',
    'TOTAL DE CARTÕES',
    'DEVOLUÇÃO',
    'DINHEIRO',
    'TOTAL GERAL (-) VALOR DA TX',
    'TOTAL DO X',
    'QUEBRA DE CAIXA',
  ];
  const totalTop = tableTop + 9 * rowH + 28;
  const totalH = 27;
  const labelW = inner * 0.6;
  totals.forEach((label, i) => {
    const y = totalTop + i * totalH;
    cell(doc, margin, y, labelW, totalH, label, { bold: true, size: 10, fill: true });
    cell(doc, margin + labelW, y, inner - labelW, totalH, 'R$', { size: 10 });
  });

  // Signatures.
  const signY = totalTop + totals.length * totalH + 90;
  const signW = (inner - 40) / 2;
  doc.setLineWidth(0.6);
  [
    [margin, 'ASSINATURA DA OPERADORA DE CAIXA'],
    [margin + signW + 40, 'ASSINATURA DA FRENTE DE CAIXA'],
  ].forEach(([x, caption]) => {
    doc.line(x, signY, x + signW, signY);
    doc.setFont('helvetica', 'bold');
    doc.setFontSize(8.5);
    doc.text(caption, x + signW / 2, signY + 13, { align: 'center' });
  });
  return doc;
}

// ---------------------------------------------------------------- write

const outputs = [
  ['dravik-gestao-logo.png', () => toPng(drawEmployerLogo())],
  ['radar-tarvo-solvenda.png', () => toPng(drawGroupLogo())],
  ['sangria-e-despesa.pdf', () => bytesOf(drawCashWithdrawalForm())],
  ['fechamento-geral-caixa.pdf', () => bytesOf(drawCashClosingForm())],
];

for (const [name, make] of outputs) {
  const bytes = make();
  writeFileSync(join(outputDir, name), bytes);
  console.log(`${name}: ${bytes.length} bytes`);
}
