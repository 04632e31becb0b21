import { useEffect, useState } from 'react';
import { Check } from 'lucide-react';
import { TOAST_EVENT } from '../shared/ui/toast';
import { toastPlace, type ToastPlace } from './toastPlacement';

const TOAST_MS = 2800;

export function ToastHost() {
  const [text, setText] = useState('');
  const [place, setPlace] = useState<ToastPlace>('bottom');
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    // The control just used: the one pressed last, else the one with the focus.
    let pressed: Element | null = null;
    const onPress = (event: Event) => {
      pressed = event.target instanceof Element ? event.target : null;
    };
    const onToast = (event: Event) => {
      const detail = (event as CustomEvent).detail;
      if (!detail) return;
      const control = pressed?.isConnected ? pressed : document.activeElement;
      const box = control && control !== document.body ? control.getBoundingClientRect() : null;
      setPlace(toastPlace(box, { width: window.innerWidth, height: window.innerHeight }));
      setText(String(detail));
      if (timer) clearTimeout(timer);
      timer = setTimeout(() => setText(''), TOAST_MS);
    };
    window.addEventListener(TOAST_EVENT, onToast);
    window.addEventListener('pointerdown', onPress, true);
    window.addEventListener('keydown', onPress, true);
    return () => {
      window.removeEventListener(TOAST_EVENT, onToast);
      window.removeEventListener('pointerdown', onPress, true);
      window.removeEventListener('keydown', onPress, true);
      if (timer) clearTimeout(timer);
    };
  }, []);
  const visible = text !== '';
  return (
    <div
      role="status"
      aria-live="polite"
      data-testid="toast"
      data-place={place}
      className={`pointer-events-none fixed ${place === 'top' ? 'top-24' : 'bottom-6'} right-6 z-[10000] flex items-center gap-3 rounded-2xl bg-slate-900 px-4 py-3 text-sm font-bold text-white shadow-soft transition-all duration-200 ${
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
