// Pages load on demand. After the site is redeployed, the page still running
// asks for chunk files the new build no longer has (the static host answers
// them with index.html), so a failed import reloads the application once to
// fetch the new build; the stored module and page bring the user back to the
// same place. A second failure in a row is shown by the page's error panel.
import { lazy, type ComponentType } from 'react';
import { reloadPage } from './reload';

const RELOADED_KEY = 'tarvo_chunk_reload';

class PageLoadFailure extends Error {}

export function isPageLoadFailure(error: unknown): boolean {
  return error instanceof PageLoadFailure;
}

function session(): Storage | null {
  try {
    return typeof sessionStorage === 'undefined' ? null : sessionStorage;
  } catch {
    return null;
  }
}

function failedImport(error: unknown): Promise<never> {
  const store = session();
  let reloadedAlready = true;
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
    return Promise.reject(new PageLoadFailure('Página não carregada'));
  }
  reloadPage();
  // The page is going away: keep showing the loading state until it does.
  return new Promise<never>(() => undefined);
}

// eslint-disable-next-line @typescript-eslint/no-explicit-any
export function lazyPage<M, P = any>(load: () => Promise<M>, pick: (module: M) => ComponentType<P>) {
  return lazy(() =>
    load().then((module) => {
      try {
        session()?.removeItem(RELOADED_KEY);
      } catch {
        /* nothing to forget */
      }
      return { default: pick(module) };
    }, failedImport),
  );
}
