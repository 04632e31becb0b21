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

/**
 * The browser's fetch, rejecting with a NetworkFailure when nothing was
 * answered: fetch reports that as a TypeError. Anything else (a deliberate
 * abort) passes as it is.
 */
export async function fetchOrExplain(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
  try {
    return await fetch(input, init);
  } catch (error) {
    if (error instanceof TypeError) throw new NetworkFailure(error);
    throw error;
  }
}
