// Small pieces of the administrative document screens.
import type { ReactNode } from 'react';

export const PRIMARY_BUTTON =
  'inline-flex items-center justify-center gap-2 rounded-xl bg-forest-900 px-5 py-3 text-sm font-semibold text-white hover:bg-forest-800 disabled:cursor-not-allowed disabled:opacity-60';
export const SECONDARY_BUTTON =
  'inline-flex items-center justify-center gap-2 rounded-xl border border-slate-200 bg-white px-4 py-2.5 text-sm font-semibold text-slate-700 hover:bg-slate-50 disabled:cursor-not-allowed disabled:opacity-50';

export function DocumentCard({ title, sub, children }: { title: string; sub: string; children: ReactNode }) {
  return (
    <section className="administrative-document mx-auto max-w-4xl overflow-hidden rounded-2xl border border-slate-200 bg-white shadow-soft">
      <header className="border-b border-slate-200 px-6 py-5">
        <h2 className="text-lg font-bold text-slate-900">{title}</h2>
        <p className="mt-1 text-sm text-slate-500">{sub}</p>
      </header>
      {children}
    </section>
  );
}

export function Step({ title, sub, children }: { title: string; sub: string; children: ReactNode }) {
  return (
    <div className="border-b border-slate-200 px-6 py-5">
      <h3 className="text-sm font-bold uppercase tracking-wide text-slate-800">{title}</h3>
      <p className="mt-0.5 text-sm text-slate-500">{sub}</p>
      <div className="mt-4 space-y-4">{children}</div>
    </div>
  );
}

export function Segmented<T extends string>({ options, value, onChange, label }: {
  options: Array<[T, string]>;
  value: T;
  onChange: (value: T) => void;
  label: string;
}) {
  return (
    <div role="group" aria-label={label} className="administrative-segmented inline-flex rounded-xl border border-slate-200 bg-slate-100 p-1">
      {options.map(([id, text]) => (
        <button
          key={id}
          type="button"
          aria-pressed={value === id}
          onClick={() => onChange(id)}
          className={`rounded-lg px-4 py-2 text-sm font-semibold transition ${
            value === id ? 'administrative-tab-active bg-white text-slate-900 shadow-sm' : 'administrative-tab-inactive text-slate-500 hover:text-slate-800'
          }`}
        >
          {text}
        </button>
      ))}
    </div>
  );
}

export function Hint({ children }: { children: ReactNode }) {
  return <p className="mt-1.5 text-xs text-slate-500">{children}</p>;
}

export function GenerateBar({ children }: { children: ReactNode }) {
  return <div className="flex justify-end px-6 py-5">{children}</div>;
}
