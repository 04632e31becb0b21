import { useRef, useState, type KeyboardEvent } from 'react';
import { daysInMonth, monthLabel, todayIso, weekday } from '../shared/domain/dates';
import { RECHARGE_DAY_CAPACITY } from './employeeForm';
import { SELECTED_TOGGLE } from './employeeDisplay';

export interface RechargeDayPickerProps {
  selected: number;
  onSelect: (day: number) => void;
  occupancy: (day: number) => number;
  store: string;
}

const WEEKDAY_HEADS = ['D', 'S', 'T', 'Q', 'Q', 'S', 'S'];
const pad2 = (n: number) => String(n).padStart(2, '0');

const STEPS: Record<string, number> = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -7, ArrowDown: 7 };

/**
 * The day the arrow keys reach from `from`: `step` days on, past the full
 * ones; Home and End go to the first and the last free day. Stays put at the
 * edge of the month.
 */
export function dayReached(from: number, key: string, length: number, isFull: (day: number) => boolean): number {
  const free = (day: number) => day >= 1 && day <= length && !isFull(day);
  if (key === 'Home' || key === 'End') {
    const step = key === 'Home' ? 1 : -1;
    for (let day = key === 'Home' ? 1 : length; day >= 1 && day <= length; day += step) if (free(day)) return day;
    return from;
  }
  const step = STEPS[key];
  if (!step) return from;
  for (let day = from + step; day >= 1 && day <= length; day += step) if (free(day)) return day;
  return from;
}

/**
 * Calendar of the current month for choosing the monthly recharge day; at most
 * two people of a store per day. One tab stop for the whole month (the chosen
 * day): the arrow keys move between the days, Enter or Space chooses one.
 */
export function RechargeDayPicker({ selected, onSelect, occupancy, store }: RechargeDayPickerProps) {
  const today = todayIso();
  const year = Number(today.slice(0, 4));
  const month = Number(today.slice(5, 7));
  const length = daysInMonth(year, month);
  const lead = weekday(`${today.slice(0, 7)}-01`);
  const cells: Array<number | null> = [...Array.from({ length: lead }, () => null), ...Array.from({ length }, (_, i) => i + 1)];
  const countOf = (day: number) => (store ? occupancy(day) : 0);
  const isFull = (day: number) => countOf(day) >= RECHARGE_DAY_CAPACITY && day !== selected;
  const [focusDay, setFocusDay] = useState<number | null>(null);
  const buttons = useRef(new Map<number, HTMLButtonElement>());
  // The tab stop: the day last reached by the arrows, else the chosen day, else the first free one.
  const usable = (day: number | null): day is number => day !== null && day >= 1 && day <= length && !isFull(day);
  const tabStop = usable(focusDay) ? focusDay : usable(selected) ? selected : dayReached(0, 'ArrowRight', length, isFull);

  const onKeyDown = (event: KeyboardEvent) => {
    const next = dayReached(tabStop, event.key, length, isFull);
    if (!(event.key in STEPS) && event.key !== 'Home' && event.key !== 'End') return;
    event.preventDefault();
    setFocusDay(next);
    buttons.current.get(next)?.focus();
  };

  return (
    <div className="rounded-2xl border border-slate-200 bg-white p-4">
      <div className="mb-3 flex items-baseline justify-between gap-2">
        <p className="text-sm font-semibold text-slate-700">Dia mensal da recarga</p>
        <p className="text-xs text-slate-500">{monthLabel(today.slice(0, 7))}</p>
      </div>
      <div className="grid grid-cols-7 gap-1 text-center text-xs font-semibold text-slate-400">
        {WEEKDAY_HEADS.map((d, i) => (
          <span key={i}>{d}</span>
        ))}
      </div>
      <div className="mt-1 grid grid-cols-7 gap-1" role="group" aria-label="Dia mensal da recarga" onKeyDown={onKeyDown}>
        {cells.map((day, i) => {
          if (day === null) return <span key={`e${i}`} />;
          const count = countOf(day);
          const isSelected = day === selected;
          const full = isFull(day);
          const title = full ? 'Dia lotado' : store ? `${RECHARGE_DAY_CAPACITY - count} vaga(s) disponível(is)` : 'Selecione primeiro uma loja';
          const dot = store && count > 0 ? (full ? 'bg-red-500' : isSelected ? 'bg-white dark:bg-[#111827]' : 'bg-amber-500') : '';
          return (
            <button
              key={day}
              ref={(el) => {
                if (el) buttons.current.set(day, el);
                else buttons.current.delete(day);
              }}
              type="button"
              tabIndex={day === tabStop ? 0 : -1}
              title={title}
              disabled={full}
              aria-pressed={isSelected}
              onClick={() => {
                setFocusDay(day);
                onSelect(day);
              }}
              className={`relative h-9 rounded-lg text-sm font-semibold transition ${
                isSelected
                  ? SELECTED_TOGGLE
                  : full
                    ? 'cursor-not-allowed bg-slate-100 text-slate-400 line-through'
                    : 'text-slate-700 hover:bg-slate-100'
              }`}
            >
              {day}
              {dot ? <span className={`absolute bottom-1 left-1/2 h-1.5 w-1.5 -translate-x-1/2 rounded-full ${dot}`} /> : null}
            </button>
          );
        })}
      </div>
      <div className="mt-3 flex flex-wrap gap-x-4 gap-y-1 text-xs text-slate-500">
        <span className="flex items-center gap-1.5"><span className="h-2 w-2 rounded-full bg-amber-500" />1 pessoa</span>
        <span className="flex items-center gap-1.5"><span className="h-2 w-2 rounded-full bg-red-500" />Lotado</span>
        <span>Selecionado: dia {pad2(selected)}</span>
      </div>
    </div>
  );
}
