import type { ReactNode } from 'react';
import { Sparkles } from 'lucide-react';
import { FormField } from '../shared/ui/FormField';
import { Hint, SECONDARY_BUTTON } from './ui';

export interface AiTextFieldProps {
  label: string;
  value: string;
  onChange: (text: string) => void;
  placeholder: string;
  /** Lines of the text area; a one-line input without. */
  rows?: number;
  action: string;
  busyAction: string;
  busy: boolean;
  onAction: () => void;
  hint?: ReactNode;
}

/** A text the AI service can write or reword, with its button; the button waits for its own call. */
export function AiTextField({ label, value, onChange, placeholder, rows, action, busyAction, busy, onAction, hint }: AiTextFieldProps) {
  return (
    <div>
      <FormField label={label}>
        {rows ? (
          <textarea rows={rows} value={value} placeholder={placeholder} onChange={(e) => onChange(e.target.value)} />
        ) : (
          <input value={value} placeholder={placeholder} onChange={(e) => onChange(e.target.value)} />
        )}
      </FormField>
      <div className="mt-2 flex flex-wrap items-center gap-3">
        <button type="button" className={SECONDARY_BUTTON} onClick={onAction} disabled={busy}>
          <Sparkles size={15} /> {busy ? busyAction : action}
        </button>
        {hint ? <Hint>{hint}</Hint> : null}
      </div>
    </div>
  );
}
