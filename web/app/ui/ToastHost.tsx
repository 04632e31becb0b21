import { useEffect, useState } from 'react';
import { Check } from 'lucide-react';
import { TOAST_EVENT } from './toast';

const TOAST_MS = 2800;

export function ToastHost() {
  const [text, setText] = useState('');
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const onToast = (event: Event) => {
      const detail = (event as CustomEvent).detail;
      if (!detail) return;
      setText(String(detail));
      if (timer) clearTimeout(timer);
      timer = setTimeout(() => setText(''), TOAST_MS);
    };
    window.addEventListener(TOAST_EVENT, onToast);
    return () => {
      window.removeEventListener(TOAST_EVENT, onToast);
      if (timer) clearTimeout(timer);
    };
  }, []);
  const visible = text !== '';
  return (
    <div
      role="status"
      aria-live="polite"
      data-testid="toast"
      className={`pointer-events-none fixed bottom-6 right-6 z-[10000] flex items-center gap-3 rounded-2xl bg-slate-900 px-4 py-3 text-sm font-bold text-white shadow-soft transition-all duration-200 ${
        visible ? 'translate-y-0 opacity-100' : 'translate-y-3 opacity-0'
      }`}
    >
      <span className="grid h-6 w-6 place-items-center rounded-full bg-emerald-500">
        <Check size={14} />
      </span>
      <span>{visible ? text : 'Ação concluída'}</span>
    </div>
  );
}
