// Money fields come pre-filled (from payroll, from the record being edited):
// focusing one selects its text, so what is typed replaces the amount instead
// of being appended to it. One set of handlers serves every field of a form,
// as only one has the focus at a time.
import { useMemo, useRef, type FocusEvent, type MouseEvent } from 'react';

export interface SelectOnFocus {
  onFocus: (e: FocusEvent<HTMLInputElement>) => void;
  onMouseUp: (e: MouseEvent<HTMLInputElement>) => void;
}

export function useSelectOnFocus(): SelectOnFocus {
  // The click that focused the field must not undo the selection made on focus.
  const justFocused = useRef(false);
  return useMemo(() => ({
    onFocus: (e) => {
      e.currentTarget.select();
      justFocused.current = true;
    },
    onMouseUp: (e) => {
      if (justFocused.current) e.preventDefault();
      justFocused.current = false;
    },
  }), []);
}
