import type { ReactNode } from 'react';

/** A labelled control; the child input/select/textarea takes the shared field look from the stylesheet. */
export function FormField({ label, children }: { label: ReactNode; children: ReactNode }) {
  return (
    <label className="form-field block">
      <span className="block text-sm font-semibold text-slate-600">{label}</span>
      <div className="mt-1.5">{children}</div>
    </label>
  );
}
