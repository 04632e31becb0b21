import { useEffect, useRef, useState, type KeyboardEvent, type MouseEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';

export const DISCARD_QUESTION = 'Fechar e descartar o que foi digitado?';

export interface ModalLayerProps {
  label?: string;
  labelledBy?: string;
  /** Layout classes of the layer besides the full-window blurred backdrop. */
  className?: string;
  onBackdropPress?: () => void;
  /** Called by the Escape key; without it Escape does nothing. */
  close?: () => void;
  /** The dialog holds something typed that closing would lose: Escape asks first. */
  dirty?: boolean;
  children: ReactNode;
}

const FOCUSABLE = 'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';
const FIELD = 'input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled])';

// Hidden controls (a collapsed section) are skipped; where nothing is laid out (no layout engine) all count.
const shown = (el: HTMLElement) => el.getClientRects().length > 0;
function focusables(root: HTMLElement, selector = FOCUSABLE): HTMLElement[] {
  const all = [...root.querySelectorAll<HTMLElement>(selector)];
  return shown(root) ? all.filter(shown) : all;
}

/** The open modal layer drawn last, i.e. the one in front. */
function frontLayer(doc: Document): Element | null {
  const layers = doc.querySelectorAll('[data-modal-layer]');
  return layers.length ? layers[layers.length - 1] : null;
}

/**
 * The full-window blurred layer of a dialog, rendered at the end of the body so
 * that no page layout reaches it: inside a spaced list (space-y-*) the layer
 * took the sibling margin and left a strip of the window uncovered.
 *
 * Keyboard: the first field (or the layer) takes the focus when it opens, Tab
 * and Shift+Tab stay inside, Escape calls `close` (after asking when `dirty`),
 * and the control that had the focus before gets it back when the layer goes.
 */
export function ModalLayer({ label, labelledBy, className = 'grid place-items-center', onBackdropPress, close, dirty = false, children }: ModalLayerProps) {
  const layer = useRef<HTMLDivElement>(null);
  // Read while rendering the first time, before anything inside takes the focus.
  const [opener] = useState(() => (typeof document === 'undefined' ? null : (document.activeElement as HTMLElement | null)));

  useEffect(() => {
    const root = layer.current;
    if (!root) return;
    // A layer opened together with one in front of it (its effect runs later) leaves the focus there.
    const front = frontLayer(root.ownerDocument);
    const focusIsInFront = front !== null && front !== root && front.contains(document.activeElement);
    if (!root.contains(document.activeElement) && !focusIsInFront) (focusables(root, FIELD)[0] ?? root).focus();
    return () => {
      if (opener && opener !== document.body && opener.isConnected) opener.focus();
    };
  }, [opener]);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const root = layer.current;
    if (!root || frontLayer(root.ownerDocument) !== root) return;
    if (event.key === 'Escape') {
      event.stopPropagation();
      if (!close) return;
      event.preventDefault();
      if (dirty && !window.confirm(DISCARD_QUESTION)) return;
      close();
      return;
    }
    if (event.key !== 'Tab') return;
    event.stopPropagation();
    const items = focusables(root);
    if (items.length === 0) {
      event.preventDefault();
      root.focus();
      return;
    }
    const first = items[0];
    const last = items[items.length - 1];
    const current = document.activeElement;
    if (event.shiftKey && (current === first || current === root)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (current === last || current === root || !root.contains(current))) {
      event.preventDefault();
      first.focus();
    }
  };

  const onMouseDown = (event: MouseEvent) => {
    if (onBackdropPress && event.target === event.currentTarget) onBackdropPress();
  };
  return createPortal(
    <div
      ref={layer}
      data-modal-layer=""
      tabIndex={-1}
      className={`fixed inset-0 z-50 bg-slate-900/40 p-4 outline-none backdrop-blur-sm ${className}`}
      role="dialog"
      aria-modal="true"
      aria-label={label}
      aria-labelledby={labelledBy}
      onMouseDown={onMouseDown}
      onKeyDown={onKeyDown}
    >
      {children}
    </div>,
    document.body,
  );
}
