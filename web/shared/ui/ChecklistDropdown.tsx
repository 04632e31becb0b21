import { useEffect, useId, useRef, useState, type KeyboardEvent } from 'react';
import { ChevronDown } from 'lucide-react';

export interface ChecklistDropdownProps<T extends string> {
  /** "Tipos", "Lojas": the button reads "{label}: {summary}"; the list is named by it. */
  label: string;
  summary: string;
  /** The checkbox that ticks every option ("Todos", "Todas"); none when left out. */
  allLabel?: string;
  options: readonly T[];
  chosen: readonly T[];
  /** Ticking one option; the caller keeps the order of choice. */
  toggle: (option: T, ticked: boolean) => void;
  /** Ticking "all" (every option in list order) or unticking it (none). */
  setAll?: (ticked: boolean) => void;
  /** The text of an option, when it is not the option itself. */
  optionLabel?: (option: T) => string;
  /** Classes of the button, to match the controls around it. */
  buttonClassName?: string;
}

const BUTTON =
  'flex h-[42px] w-full items-center justify-between gap-2 rounded-xl border border-slate-200 bg-white px-3 text-left text-sm text-slate-800 hover:border-slate-300';

/**
 * The one drop-down list of checkboxes. By keyboard: Enter, Space or the down
 * arrow open it on the first box, the arrows move between the boxes, Space
 * ticks, Escape closes it with the focus back on its button; it closes as well
 * when the focus or a click goes elsewhere.
 */
export function ChecklistDropdown<T extends string>({
  label, summary, allLabel, options, chosen, toggle, setAll, optionLabel, buttonClassName = BUTTON,
}: ChecklistDropdownProps<T>) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const focusFirst = useRef(false);
  const listId = useId();
  const chosenSet = new Set(chosen);
  const allTicked = options.length > 0 && options.every((o) => chosenSet.has(o));

  useEffect(() => {
    if (!open) return;
    if (focusFirst.current) list.current?.querySelector<HTMLInputElement>('input')?.focus();
    focusFirst.current = false;
    const outside = (event: Event) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', outside);
    document.addEventListener('focusin', outside);
    return () => {
      document.removeEventListener('mousedown', outside);
      document.removeEventListener('focusin', outside);
    };
  }, [open]);

  const boxes = () => Array.from(list.current?.querySelectorAll<HTMLInputElement>('input') ?? []);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape' && open) {
      // Closes the list only, not a dialog around it.
      event.stopPropagation();
      setOpen(false);
      button.current?.focus();
      return;
    }
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    event.preventDefault();
    if (!open) {
      focusFirst.current = true;
      setOpen(true);
      return;
    }
    const all = boxes();
    const at = all.indexOf(document.activeElement as HTMLInputElement);
    const next = event.key === 'ArrowDown' ? Math.min(at + 1, all.length - 1) : at - 1;
    if (next < 0) button.current?.focus();
    else all[next]?.focus();
  };

  const box = 'h-4 w-4 accent-slate-800';
  return (
    <div ref={root} className="relative" onKeyDown={onKeyDown}>
      <button
        ref={button}
        type="button"
        aria-haspopup="true"
        aria-expanded={open}
        aria-controls={listId}
        onClick={() => setOpen((o) => !o)}
        className={buttonClassName}
      >
        <span className="whitespace-nowrap font-semibold">{label}: {summary}</span>
        <ChevronDown size={16} className={`shrink-0 text-slate-500 transition ${open ? 'rotate-180' : ''}`} />
      </button>
      {open ? (
        <div
          ref={list}
          id={listId}
          role="group"
          aria-label={label}
          className="absolute left-0 z-30 mt-2 max-h-80 w-max min-w-full max-w-[20rem] overflow-y-auto rounded-xl border border-slate-200 bg-white p-2 shadow-soft"
        >
          {allLabel && setAll ? (
            <>
              <label className="flex cursor-pointer items-center gap-2 rounded-lg px-2 py-2 text-sm font-semibold text-slate-800 hover:bg-slate-50 dark:hover:bg-slate-800">
                <input type="checkbox" className={box} checked={allTicked} onChange={(e) => setAll(e.target.checked)} />
                {allLabel}
              </label>
              <div className="my-1 border-t border-slate-100" />
            </>
          ) : null}
          {options.map((option) => (
            <label key={option} className="flex cursor-pointer items-center gap-2 rounded-lg px-2 py-1.5 text-sm text-slate-700 hover:bg-slate-50 dark:hover:bg-slate-800">
              <input type="checkbox" className={box} checked={chosenSet.has(option)} onChange={(e) => toggle(option, e.target.checked)} />
              {optionLabel ? optionLabel(option) : option}
            </label>
          ))}
        </div>
      ) : null}
    </div>
  );
}
