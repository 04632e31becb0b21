// A request that never reached the server: the browser rejects it with its own
// English text ("Failed to fetch", "NetworkError when attempting to fetch
// resource."). Every browser request goes through here, so the user reads the
// same Portuguese sentence the desktop host gives for the same case.
export const CONNECTION_FAILED = 'Não foi possível conectar ao servidor. Verifique sua conexão.';

export class NetworkFailure extends Error {
  constructor(readonly reason: unknown) {
    super(CONNECTION_FAILED);
    this.name = 'NetworkFailure';
  }
}

export function isNetworkFailure(error: unknown): error is NetworkFailure {
  return error instanceof NetworkFailure;
}

const isAbort = (error: unknown) => typeof error === 'object' && error !== null && (error as { name?: unknown }).name === 'AbortError';

/** The browser's fetch, rejecting with a NetworkFailure when nothing was answered (a deliberate abort passes as it is). */
export async function fetchOrExplain(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
  try {
    return await fetch(input, init);
  } catch (error) {
    if (isAbort(error)) throw error;
    throw new NetworkFailure(error);
  }
}
