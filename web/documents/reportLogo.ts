// The client firm's logo at the head of the reports. A logo that cannot be
// loaded or drawn never stops a report: it is built without it.
import type { jsPDF } from 'jspdf';
import { CLIENT_LOGO_URL } from './conventions';
import { dataUrlBase64, fetchImageDataUrl } from './imageDataUrl';

export const REPORT_LOGO_WARNING = 'Não foi possível carregar a logo do relatório';

/** The logo as a data URL, or null (with a console warning) when it cannot be had. */
export async function loadReportLogo(url = CLIENT_LOGO_URL): Promise<string | null> {
  try {
    return await fetchImageDataUrl(url);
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
    doc.addImage(dataUrl, 'PNG', x + (width - fit.width) / 2, y + (height - fit.height) / 2, fit.width, fit.height);
    return true;
  } catch (error) {
    console.warn(REPORT_LOGO_WARNING, error);
    return false;
  }
}
