// Files served with the application (the blank cash-office forms, a previewed
// document): same origin, read whole.
import { fetchOrExplain } from '../bridge/networkFailure';

export const LOAD_FAILED = 'Não foi possível carregar o documento.';

export async function fetchPackagedFile(url: string): Promise<Blob> {
  const response = await fetchOrExplain(url);
  if (!response.ok) throw new Error(LOAD_FAILED);
  return response.blob();
}

/** A document's bytes as the host commands take them: the bridge sends a Uint8Array compactly. */
export async function blobBytes(blob: Blob): Promise<Uint8Array> {
  return new Uint8Array(await blob.arrayBuffer());
}
