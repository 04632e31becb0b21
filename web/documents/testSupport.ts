// Helpers for tests that read produced documents back (never imported by the app).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

function hasTool(name: string): boolean {
  try {
    execFileSync(name, ['-v'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

/** pdftotext (poppler-utils) is there to read PDFs back. */
export const canReadPdf = hasTool('pdftotext');

/** The text of a PDF, page by page, in reading layout. */
export function pdfPages(bytes: ArrayBuffer | Uint8Array): string[] {
  const dir = mkdtempSync(join(tmpdir(), 'tarvo-pdf-'));
  const file = join(dir, 'doc.pdf');
  writeFileSync(file, new Uint8Array(bytes));
  execFileSync('pdftotext', ['-layout', file, join(dir, 'doc.txt')]);
  return readFileSync(join(dir, 'doc.txt'), 'utf8').split('\f').filter((page, i, all) => i < all.length - 1 || page.trim());
}

/** A small valid PNG (2 × 1 px) as a data URL, standing in for a logo. */
export const TINY_PNG_DATA_URL =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAAEUlEQVR4nGPg87P7L6dp/R8AC3IDG5vhCAMAAAAASUVORK5CYII=';

/** One word of a PDF as pdftotext -bbox places it, in millimetres from the top-left corner of its page. */
export interface WordBox {
  page: number;
  text: string;
  xMin: number;
  yMin: number;
  xMax: number;
  yMax: number;
}

const PT_TO_MM = 25.4 / 72;
const unescape = (text: string) => text.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&amp;/g, '&');

/** Every word of every page with its box. */
export function pdfWordBoxes(bytes: ArrayBuffer | Uint8Array): WordBox[] {
  const dir = mkdtempSync(join(tmpdir(), 'tarvo-bbox-'));
  const file = join(dir, 'doc.pdf');
  writeFileSync(file, new Uint8Array(bytes));
  const html = execFileSync('pdftotext', ['-bbox', file, '-'], { encoding: 'utf8' });
  const words: WordBox[] = [];
  html.split('<page ').slice(1).forEach((pageHtml, page) => {
    for (const m of pageHtml.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)) {
      const [xMin, yMin, xMax, yMax] = [m[1], m[2], m[3], m[4]].map((v) => Number(v) * PT_TO_MM);
      words.push({ page: page + 1, text: unescape(m[5]), xMin, yMin, xMax, yMax });
    }
  });
  return words;
}

/** Pairs of words on one page whose boxes cover each other by more than `slack` mm both ways. */
export function overlappingWords(words: WordBox[], slack = 0.2): Array<[WordBox, WordBox]> {
  const found: Array<[WordBox, WordBox]> = [];
  for (let i = 0; i < words.length; i++) {
    for (let j = i + 1; j < words.length; j++) {
      const a = words[i];
      const b = words[j];
      if (a.page !== b.page) continue;
      const across = Math.min(a.xMax, b.xMax) - Math.max(a.xMin, b.xMin);
      const down = Math.min(a.yMax, b.yMax) - Math.max(a.yMin, b.yMin);
      if (across > slack && down > slack) found.push([a, b]);
    }
  }
  return found;
}
