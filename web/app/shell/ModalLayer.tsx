import type { ReactNode, MouseEvent } from 'react';
import { createPortal } from 'react-dom';

export interface ModalLayerProps {
  label?: string;
  labelledBy?: string;
  /** Layout classes of the layer besides the full-window blurred backdrop. */
  className?: string;
  onBackdropPress?: () => void;
  children: ReactNode;
}

/**
 * The full-window blurred layer of a dialog, rendered at the end of the body so
 * that no page layout reaches it: inside a spaced list (space-y-*) the layer
 * took the sibling margin and left a strip of the window uncovered.
 */
export function ModalLayer({ label, labelledBy, className = 'grid place-items-center', onBackdropPress, children }: ModalLayerProps) {
  const onMouseDown = (event: MouseEvent) => {
    if (onBackdropPress && event.target === event.currentTarget) onBackdropPress();
  };
  return createPortal(
    <div
      className={`fixed inset-0 z-50 bg-slate-900/40 p-4 backdrop-blur-sm ${className}`}
      role="dialog"
      aria-modal="true"
      aria-label={label}
      aria-labelledby={labelledBy}
      onMouseDown={onMouseDown}
    >
      {children}
    </div>,
    document.body,
  );
}
