// @vitest-environment jsdom
import { act, cleanup, render, screen, fireEvent } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ToastHost } from './ToastHost';
import { showToast } from '../shared/ui/toast';
import { toastPlace } from './toastPlacement';
import { installModalScrollLock } from './useModalScrollLock';
import { ModulePicker } from './ModulePicker';
import type { ModuleId } from '../shared/domain/modules';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('toasts', () => {
  it('replaces a shown text at once and keeps the new one for its own 2.8 s', () => {
    vi.useFakeTimers();
    render(<ToastHost />);
    act(() => showToast('Primeiro'));
    act(() => vi.advanceTimersByTime(2000));
    act(() => showToast('Segundo'));
    expect(screen.getByTestId('toast').textContent).toContain('Segundo');
    act(() => vi.advanceTimersByTime(2000));
    expect(screen.getByTestId('toast').textContent).toContain('Segundo');
    act(() => vi.advanceTimersByTime(900));
    expect(screen.getByTestId('toast').textContent).toContain('Ação concluída');
  });

  it.each([
    ['nothing used', null, 'bottom'],
    ['a button at the top left', { left: 300, top: 120, right: 420, bottom: 160 }, 'bottom'],
    ['a button in the bottom-right corner', { left: 1260, top: 820, right: 1400, bottom: 860 }, 'top'],
    ['a wide button reaching into the corner', { left: 700, top: 830, right: 1000, bottom: 870 }, 'top'],
    ['a button just above the corner', { left: 1260, top: 700, right: 1400, bottom: 740 }, 'bottom'],
  ])('with %s the toast goes to the %s', (_case, control, place) => {
    expect(toastPlace(control, { width: 1440, height: 900 })).toBe(place);
  });

  it('moves away from the control just pressed', () => {
    render(<ToastHost />);
    const button = document.createElement('button');
    document.body.appendChild(button);
    button.getBoundingClientRect = () => ({ left: 860, top: 700, right: 1000, bottom: 740, width: 140, height: 40, x: 860, y: 700, toJSON: () => ({}) });
    fireEvent.pointerDown(button);
    act(() => showToast('Guia cadastrada'));
    expect(screen.getByTestId('toast').dataset.place).toBe('top');
    button.getBoundingClientRect = () => ({ left: 20, top: 20, right: 120, bottom: 60, width: 100, height: 40, x: 20, y: 20, toJSON: () => ({}) });
    fireEvent.pointerDown(button);
    act(() => showToast('Guia cadastrada'));
    expect(screen.getByTestId('toast').dataset.place).toBe('bottom');
    button.remove();
  });

  it('ignores an event without text', () => {
    render(<ToastHost />);
    act(() => showToast(''));
    expect(screen.getByTestId('toast').className).toContain('opacity-0');
  });
});

describe('modal scroll lock', () => {
  const tick = () => new Promise((r) => setTimeout(r, 0));
  it('keeps the page locked until the last of two modal layers is gone', async () => {
    document.body.style.overflow = 'auto';
    const stop = installModalScrollLock(document);
    const layer = () => {
      const el = document.createElement('div');
      el.className = 'fixed inset-0 backdrop-blur-sm';
      document.body.appendChild(el);
      return el;
    };
    const a = layer();
    const b = layer();
    await tick();
    expect(document.body.style.overflow).toBe('hidden');
    a.remove();
    await tick();
    expect(document.documentElement.style.overflow).toBe('hidden');
    b.remove();
    await tick();
    expect(document.body.style.overflow).toBe('auto');
    stop();
  });
});

describe('module picker', () => {
  it.each([
    [['finance'], ['Gestão Financeira'], 'max-w-lg'],
    [['transit', 'people'], ['Gestão de Pessoas', 'Gestão de Cartões de Passagem'], 'max-w-4xl'],
    [['administrative', 'finance', 'transit', 'people'], ['Gestão de Pessoas', 'Gestão de Cartões de Passagem', 'Gestão Financeira', 'Administrativo'], 'xl:grid-cols-4'],
  ] as [ModuleId[], string[], string][])('shows %j in the fixed order', (modules, titles, gridClass) => {
    const select = vi.fn();
    render(<ModulePicker select={select} onLogout={() => {}} dark={false} toggleTheme={() => {}} allowedModules={modules} />);
    expect(screen.getAllByRole('heading', { level: 3 }).map((h) => h.textContent)).toEqual(titles);
    expect(screen.getByTestId('module-grid').className).toContain(gridClass);
    fireEvent.click(screen.getByText(titles[0]));
    expect(select).toHaveBeenCalledTimes(1);
  });
});
