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
