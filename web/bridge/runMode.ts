// Where the page runs decides how it reaches the API server. Both answers are
// computed at every call, so tests and the host's start-up script can set the
// globals at any time before the first request.

const LOCAL_HOSTS = ['localhost', '127.0.0.1', '[::1]'];

/** True inside the desktop window: the host's start-up script sets the flag. */
export function isDesktop(): boolean {
  return Boolean(globalThis.__TARVO_DESKTOP__);
}

/**
 * True when the data live on the API server: always in the desktop shell, and in
 * a browser unless the page is served from the local machine (local mode).
 */
export function usesServer(): boolean {
  if (isDesktop()) return true;
  const hostname = globalThis.location?.hostname ?? '';
  return !LOCAL_HOSTS.includes(hostname);
}
