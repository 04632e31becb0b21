// Images served with the application, read whole into data URLs for the PDF
// and spreadsheet libraries.
export const LOGO_NOT_FOUND = 'Logo não encontrada';

function base64Of(bytes: Uint8Array): string {
  let binary = '';
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  }
  return btoa(binary);
}

export async function fetchImageDataUrl(url: string): Promise<string> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(LOGO_NOT_FOUND);
  const blob = await response.blob();
  const type = blob.type || response.headers.get('content-type') || 'application/octet-stream';
  const bytes = new Uint8Array(await blob.arrayBuffer());
  return `data:${type};base64,${base64Of(bytes)}`;
}

/** The base64 payload of a data URL (what the spreadsheet library embeds). */
export function dataUrlBase64(dataUrl: string): string {
  return dataUrl.slice(dataUrl.indexOf(',') + 1);
}
