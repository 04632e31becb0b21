import { Search } from 'lucide-react';

export interface SearchInputProps {
  value: string;
  onChange: (text: string) => void;
  placeholder: string;
  label: string;
  type?: 'search';
  /** Extra classes of the wrapper, e.g. "flex-1". */
  className?: string;
  /** Extra classes of the input, e.g. a fixed width. */
  inputClassName?: string;
}

const withExtra = (base: string, extra?: string) => (extra ? `${base} ${extra}` : base);

/** A text filter with the magnifier inside its left edge. */
export function SearchInput({ value, onChange, placeholder, label, type, className, inputClassName }: SearchInputProps) {
  return (
    <div className={withExtra('relative', className)}>
      <Search size={16} className="pointer-events-none absolute left-3 top-1/2 -translate-y-1/2 text-slate-400" />
      <input
        type={type}
        value={value}
        onChange={(e) => onChange(e.target.value)}
        placeholder={placeholder}
        aria-label={label}
        className={withExtra('w-full rounded-xl border border-slate-200 bg-white py-2.5 pl-9 pr-3 text-sm outline-none focus:border-slate-400', inputClassName)}
      />
    </div>
  );
}
