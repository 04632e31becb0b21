// The client firm's logo at the head of the reports. A logo that cannot be
// loaded or drawn never stops a report: it is built without it.
import type { jsPDF } from 'jspdf';
import { CLIENT_LOGO_URL } from './conventions';
import { dataUrlBase64, fetchImageDataUrl } from './imageDataUrl';

export const REPORT_LOGO_WARNING = 'Não foi possível carregar a logo do relatório';

/**
 * Wider than any document shows the logo: the PDFs print it 27 mm wide
 * (320 px at 300 dpi), the workbooks 170 px.
 */
export const REPORT_LOGO_MAX_WIDTH = 640;

/**
 * A copy of a PNG no wider than `maxWidth`, redrawn through a canvas. The PDF
 * library unpacks every pixel of an image and stores it uncompressed: the
 * full-size logo (1683 × 935) cost each report about a second and 6 MB.
 * Where the page has no canvas or anything fails, the image stays as it is.
 */
export async function documentSizedPng(dataUrl: string, maxWidth = REPORT_LOGO_MAX_WIDTH): Promise<string> {
  const size = pngSize(dataUrl);
  if (!size || size.width <= maxWidth || typeof document === 'undefined' || typeof Image === 'undefined') return dataUrl;
  try {
    const image = new Image();
    if (typeof image.decode !== 'function') return dataUrl;
    image.src = dataUrl;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = maxWidth;
    canvas.height = Math.max(1, Math.round((size.height * maxWidth) / size.width));
    const context = canvas.getContext('2d');
    if (!context) return dataUrl;
    context.imageSmoothingQuality = 'high';
    context.drawImage(image, 0, 0, canvas.width, canvas.height);
    const small = canvas.toDataURL('image/png');
    return small.startsWith('data:image/png') ? small : dataUrl;
  } catch {
    return dataUrl;
  }
}

/** The logo as a data URL, or null (with a console warning) when it cannot be had. */
export async function loadReportLogo(url = CLIENT_LOGO_URL): Promise<string | null> {
  try {
    return await documentSizedPng(await fetchImageDataUrl(url));
  } catch (error) {
    console.warn(REPORT_LOGO_WARNING, error);
    return null;
  }
}

/** Width and height of a PNG given as a data URL (from its header), or null. */
export function pngSize(dataUrl: string): { width: number; height: number } | null {
  const bytes = Uint8Array.from(atob(dataUrlBase64(dataUrl).slice(0, 32)), (c) => c.charCodeAt(0));
  if (bytes.length < 24 || bytes[1] !== 0x50 || bytes[2] !== 0x4e || bytes[3] !== 0x47) return null;
  const view = new DataView(bytes.buffer);
  return { width: view.getUint32(16), height: view.getUint32(20) };
}

/**
 * The largest size of the image's own proportions that fits the box, so a
 * logo is never stretched; the box itself when the proportions are unknown.
 */
export function fitInBox(dataUrl: string, width: number, height: number): { width: number; height: number } {
  const size = pngSize(dataUrl);
  if (!size || !size.width || !size.height) return { width, height };
  const scale = Math.min(width / size.width, height / size.height);
  return { width: size.width * scale, height: size.height * scale };
}

/** Draws the logo centred in the box (mm); answers whether it was drawn. */
export function drawLogoInBox(doc: jsPDF, dataUrl: string | null, x: number, y: number, width: number, height: number): boolean {
  if (!dataUrl) return false;
  try {
    const fit = fitInBox(dataUrl, width, height);
    // Deflated: stored raw, even the shrunk logo took 0.9 MB of every report.
    doc.addImage(dataUrl, 'PNG', x + (width - fit.width) / 2, y + (height - fit.height) / 2, fit.width, fit.height, undefined, 'FAST');
    return true;
  } catch (error) {
    console.warn(REPORT_LOGO_WARNING, error);
    return false;
  }
}
