import { useEffect } from 'react';

// Every modal dialog of the application is a full-window blurred layer with
// these three classes; while one is on the page, the page behind it must not scroll.
const MODAL_SELECTOR = '.fixed.inset-0.backdrop-blur-sm';

export function installModalScrollLock(doc: Document = document): () => void {
  const body = doc.body;
  const html = doc.documentElement;
  const saved = { body: body.style.overflow, html: html.style.overflow };
  const apply = () => {
    const locked = doc.querySelector(MODAL_SELECTOR) !== null;
    body.style.overflow = locked ? 'hidden' : saved.body;
    html.style.overflow = locked ? 'hidden' : saved.html;
  };
  const observer = new MutationObserver(apply);
  observer.observe(body, { childList: true, subtree: true });
  apply();
  return () => {
    observer.disconnect();
    body.style.overflow = saved.body;
    html.style.overflow = saved.html;
  };
}

export function useModalScrollLock(): void {
  useEffect(() => installModalScrollLock(), []);
}
