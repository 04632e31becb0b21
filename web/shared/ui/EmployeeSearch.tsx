import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { Search, X } from 'lucide-react';
import type { Employee } from '../domain/records';
import { matchEmployees, searchQuery } from './employeeMatch';

export interface EmployeeSearchProps {
  employees: Employee[];
  /** The selected employee's id as text; empty for none. */
  value: string;
  onChange: (id: string) => void;
  placeholder?: string;
  required?: boolean;
  className?: string;
}

/** Type-ahead picker of one employee. A typed text without a chosen suggestion selects nobody. */
export function EmployeeSearch({
  employees, value, onChange, placeholder = 'Pesquisar funcionário...', required = false, className = '',
}: EmployeeSearchProps) {
  const selected = useMemo(() => employees.find((e) => String(e.id) === value), [employees, value]);
  const selectedName = selected ? String(selected.employee ?? '') : '';
  const [text, setText] = useState(selectedName);
  const [open, setOpen] = useState(false);
  const rootRef = useRef<HTMLDivElement>(null);
  // Typing clears the selection; that one change of `value` must not overwrite the typed text.
  const clearedByTyping = useRef(false);

  useEffect(() => {
    if (clearedByTyping.current && value === '') {
      clearedByTyping.current = false;
      return;
    }
    clearedByTyping.current = false;
    setText(selectedName);
  }, [value, selectedName]);

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (rootRef.current && !rootRef.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [open]);

  const matches = useMemo(() => matchEmployees(employees, text), [employees, text]);
  const showList = open && searchQuery(text) !== '';
  // The suggestion the arrow keys point at; Enter picks it. The first one until the user moves.
  const [active, setActive] = useState(0);
  useEffect(() => setActive(0), [matches]);
  const listId = useId();
  const optionId = (index: number) => `${listId}-${index}`;
  const listRef = useRef<HTMLUListElement>(null);
  useEffect(() => {
    if (!showList) return;
    const option = listRef.current?.querySelector(`[id="${optionId(active)}"]`);
    if (option && typeof option.scrollIntoView === 'function') option.scrollIntoView({ block: 'nearest' });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [active, showList]);

  const type = (next: string) => {
    setText(next);
    setOpen(true);
    if (value !== '') clearedByTyping.current = true;
    onChange('');
  };

  const choose = (employee: Employee) => {
    clearedByTyping.current = false;
    setText(String(employee.employee ?? ''));
    setOpen(false);
    onChange(String(employee.id));
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      if (!showList) {
        setOpen(true);
        return;
      }
      const step = event.key === 'ArrowDown' ? 1 : -1;
      setActive((i) => Math.min(Math.max(i + step, 0), Math.max(matches.length - 1, 0)));
    } else if (event.key === 'Enter' && showList && matches.length > 0) {
      // Picks the suggestion instead of submitting the surrounding form.
      event.preventDefault();
      choose(matches[Math.min(active, matches.length - 1)]);
    } else if (event.key === 'Escape' && showList) {
      // Closes the list only, not a dialog around it.
      event.preventDefault();
      event.stopPropagation();
      setOpen(false);
    }
  };

  const clear = () => {
    setText('');
    onChange('');
  };

  return (
    <div ref={rootRef} className={`relative ${className}`}>
      <Search size={16} className="pointer-events-none absolute left-3 top-1/2 -translate-y-1/2 text-slate-400" />
      <input
        type="text"
        value={text}
        required={required}
        placeholder={placeholder}
        autoComplete="off"
        role="combobox"
        aria-autocomplete="list"
        aria-expanded={showList}
        aria-controls={showList ? listId : undefined}
        aria-activedescendant={showList && matches.length > 0 ? optionId(active) : undefined}
        onKeyDown={onKeyDown}
        onChange={(e) => type(e.target.value)}
        onFocus={(e) => {
          setOpen(true);
          e.target.select();
        }}
        className="w-full rounded-xl border border-slate-200 bg-white py-2.5 pl-9 pr-9 text-sm outline-none focus:border-slate-400"
      />
      {text ? (
        <button
          type="button"
          aria-label="Limpar funcionário"
          onClick={clear}
          className="absolute right-2 top-1/2 grid h-6 w-6 -translate-y-1/2 place-items-center rounded-lg text-slate-400 hover:bg-slate-100 hover:text-slate-600"
        >
          <X size={14} />
        </button>
      ) : null}
      {showList ? (
        <ul
          ref={listRef}
          id={listId}
          role="listbox"
          className="absolute left-0 right-0 top-full z-30 mt-1 max-h-72 overflow-auto rounded-xl border border-slate-200 bg-white py-1 shadow-soft"
        >
          {matches.length === 0 ? (
            <li className="px-3 py-2 text-sm text-slate-500">Nenhum funcionário encontrado.</li>
          ) : (
            matches.map((e, index) => (
              <li key={e.id} id={optionId(index)} role="option" aria-selected={index === active}>
                <button
                  type="button"
                  tabIndex={-1}
                  onClick={() => choose(e)}
                  onMouseEnter={() => setActive(index)}
                  className={`block w-full px-3 py-2 text-left text-sm ${index === active ? 'bg-slate-100' : 'hover:bg-slate-50'}`}
                >
                  <span className="block font-semibold text-slate-800">{e.employee}</span>
                  <span className="block text-xs text-slate-500">{[e.store, e.role].filter(Boolean).join(' · ')}</span>
                </button>
              </li>
            ))
          )}
        </ul>
      ) : null}
    </div>
  );
}
