// Pages load on demand. A failed load has two causes that want opposite
// answers. The server cannot be reached (stopped, network down): reloading
// would throw the user out to the browser's own error page, so the page's
// panel offers "Tentar novamente" and the application stays on screen. The
// server answers but the page file is gone (the site was redeployed and the
// static host answers old chunk names with index.html): the application
// reloads once to fetch the new build; the stored module and page bring the
// user back to the same place. A second failure in a row is shown by the panel.
import { createElement, lazy, type ComponentType } from 'react';
import { reloadPage } from './reload';

const RELOADED_KEY = 'tarvo_chunk_reload';

class PageLoadFailure extends Error {
  constructor(readonly offline: boolean) {
    super('Página não carregada');
  }
}

export function isPageLoadFailure(error: unknown): boolean {
  return error instanceof PageLoadFailure;
}

/** The load failed because the server could not be reached: trying again later may work. */
export function isOfflineFailure(error: unknown): boolean {
  return error instanceof PageLoadFailure && error.offline;
}

function session(): Storage | null {
  try {
    return typeof sessionStorage === 'undefined' ? null : sessionStorage;
  } catch {
    return null;
  }
}

/** Whether the site's own server answers at all (any status counts). */
export async function serverAnswers(): Promise<boolean> {
  try {
    await fetch('/', { method: 'HEAD', cache: 'no-store' });
    return true;
  } catch {
    return false;
  }
}

function reloadOnce(error: unknown): Promise<never> {
  const store = session();
  let reloadedAlready: boolean;
  try {
    reloadedAlready = !store || store.getItem(RELOADED_KEY) !== null;
    if (store) {
      if (reloadedAlready) store.removeItem(RELOADED_KEY);
      else store.setItem(RELOADED_KEY, '1');
    }
  } catch {
    reloadedAlready = true; // no way to remember the reload: never risk a loop
  }
  if (reloadedAlready) {
    console.error('Falha ao carregar a página', error);
    return Promise.reject(new PageLoadFailure(false));
  }
  reloadPage();
  // The page is going away: keep showing the loading state until it does.
  return new Promise<never>(() => undefined);
}

/** Pages whose last load failed; a retry gives each a fresh attempt. */
const failed = new Set<() => void>();

/** Called before a failed page is shown again: its next render loads it anew. */
export function retryFailedPages(): void {
  for (const renew of [...failed]) renew();
  failed.clear();
}

// eslint-disable-next-line @typescript-eslint/no-explicit-any
export function lazyPage<M, P = any>(load: () => Promise<M>, pick: (module: M) => ComponentType<P>): ComponentType<P> {
  // React keeps a lazy component's failure for good, so a retry swaps in a
  // fresh one (not at once: React renders the failed one again to reach the panel).
  const attempt = () =>
    lazy(() =>
      load().then(
        (module) => {
          try {
            session()?.removeItem(RELOADED_KEY);
          } catch {
            /* nothing to forget */
          }
          return { default: pick(module) };
        },
        async (error: unknown) => {
          failed.add(renew);
          if (await serverAnswers()) return reloadOnce(error);
          console.error('Servidor inacessível ao carregar a página', error);
          throw new PageLoadFailure(true);
        },
      ),
    );
  let current = attempt();
  const renew = () => {
    current = attempt();
  };
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  return (props: P) => createElement(current as ComponentType<any>, props as any);
}
