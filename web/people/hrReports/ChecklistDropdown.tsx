import { useEffect, useId, useRef, useState } from 'react';
import { ChevronDown } from 'lucide-react';

export interface ChecklistDropdownProps<T extends string> {
  /** "Tipos", "Lojas": the button reads "{label}: {summary}". */
  label: string;
  summary: string;
  /** The checkbox that ticks every option ("Todos", "Todas"). */
  allLabel: string;
  options: readonly T[];
  chosen: readonly T[];
  /** Ticking one option; the caller keeps the order of choice. */
  toggle: (option: T, ticked: boolean) => void;
  /** Ticking "all" (every option in list order) or unticking it (none). */
  setAll: (ticked: boolean) => void;
  /** The text of an option, when it is not the option itself. */
  optionLabel?: (option: T) => string;
}

/**
 * A drop-down list of checkboxes. It closes with Escape (focus back on its
 * button) and when focus or a click goes elsewhere.
 */
export function ChecklistDropdown<T extends string>({ label, summary, allLabel, options, chosen, toggle, setAll, optionLabel }: ChecklistDropdownProps<T>) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const listId = useId();
  const chosenSet = new Set(chosen);
  const allTicked = options.length > 0 && options.every((o) => chosenSet.has(o));

  useEffect(() => {
    if (!open) return;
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

  const onKeyDown = (event: React.KeyboardEvent) => {
    if (event.key === 'Escape' && open) {
      event.stopPropagation();
      setOpen(false);
      button.current?.focus();
    }
  };

  return (
    <div ref={root} className="relative" onKeyDown={onKeyDown}>
      <button
        ref={button}
        type="button"
        aria-haspopup="true"
        aria-expanded={open}
        aria-controls={listId}
        onClick={() => setOpen((o) => !o)}
        className="flex h-[42px] w-full items-center justify-between gap-2 rounded-xl border border-slate-200 bg-white px-3 text-left text-sm text-slate-800 hover:border-slate-300"
      >
        <span className="truncate"><span className="font-semibold">{label}: </span>{summary}</span>
        <ChevronDown size={16} className={`shrink-0 text-slate-500 transition ${open ? 'rotate-180' : ''}`} />
      </button>
      {open ? (
        <div
          id={listId}
          role="group"
          aria-label={label}
          className="absolute left-0 right-0 z-30 mt-2 max-h-80 min-w-[16rem] overflow-y-auto rounded-xl border border-slate-200 bg-white p-2 shadow-soft"
        >
          <label className="flex cursor-pointer items-center gap-2 rounded-lg px-2 py-2 text-sm font-semibold text-slate-800 hover:bg-slate-50 dark:hover:bg-slate-800">
            <input type="checkbox" className="h-4 w-4 accent-slate-800" checked={allTicked} onChange={(e) => setAll(e.target.checked)} />
            {allLabel}
          </label>
          <div className="my-1 border-t border-slate-100" />
          {options.map((option) => (
            <label key={option} className="flex cursor-pointer items-center gap-2 rounded-lg px-2 py-1.5 text-sm text-slate-700 hover:bg-slate-50 dark:hover:bg-slate-800">
              <input
                type="checkbox"
                className="h-4 w-4 accent-slate-800"
                checked={chosenSet.has(option)}
                onChange={(e) => toggle(option, e.target.checked)}
              />
              {optionLabel ? optionLabel(option) : option}
            </label>
          ))}
        </div>
      ) : null}
    </div>
  );
}
