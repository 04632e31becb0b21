import type { ReactNode } from 'react';

/**
 * A labelled control; the child input/select/textarea takes the shared field
 * look from the stylesheet. `error` is the sentence that refuses the value, shown under it.
 */
export function FormField({ label, children, error }: { label: ReactNode; children: ReactNode; error?: string }) {
  return (
    <label className="form-field block">
      <span className="block text-sm font-semibold text-slate-600">{label}</span>
      <div className="mt-1.5">{children}</div>
      {error ? <span className="mt-1 block text-sm font-semibold text-red-700 dark:text-red-300">{error}</span> : null}
    </label>
  );
}
