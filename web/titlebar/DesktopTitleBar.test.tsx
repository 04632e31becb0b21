// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { TarvoIpc } from '../bridge/desktop';
import { DesktopTitleBar } from './DesktopTitleBar';
import { updateProgressPercent, type UpdateProgress } from './updateProgress';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

interface Pending {
  resolve(value: unknown): void;
  reject(reason: unknown): void;
}

// A host whose command answers the test settles by hand.
function fakeHost() {
  const calls: Record<string, Pending[]> = {};
  let progress: ((payload: unknown) => void) | null = null;
  const unlisten = vi.fn();
  const windowOps = {
    minimize: vi.fn(() => Promise.resolve()),
    toggleMaximize: vi.fn(() => Promise.resolve()),
    close: vi.fn(() => Promise.resolve()),
    startDragging: vi.fn(() => Promise.resolve()),
    version: vi.fn(() => Promise.resolve('1.1.1')),
  };
  const ipc: TarvoIpc = {
    invoke: (command) =>
      new Promise((resolve, reject) => {
        (calls[command] ??= []).push({ resolve, reject });
      }),
    listen: (_event, handler) => {
      progress = handler;
      return Promise.resolve(unlisten);
    },
    window: windowOps,
  };
  return {
    ipc,
    windowOps,
    unlisten,
    count: (command: string) => calls[command]?.length ?? 0,
    last: (command: string) => calls[command][calls[command].length - 1],
    emit: (payload: UpdateProgress) => act(() => progress?.(payload)),
  };
}

const settle = () => act(async () => {});
const panel = () => screen.queryByRole('dialog', { name: 'Atualizações do aplicativo' });
const updateButton = () => document.querySelector('.desktop-update-button') as HTMLButtonElement;

beforeEach(() => vi.useFakeTimers({ now: new Date(2026, 11, 16, 9, 0) }));
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('updateProgressPercent', () => {
  it.each([
    [{ downloaded: 0, total: null, finished: true }, 100],
    [{ downloaded: 50, total: 200, finished: false }, 25],
    [{ downloaded: 1, total: 3, finished: false }, 33],
    [{ downloaded: 500, total: 200, finished: false }, 100],
    [{ downloaded: 10, total: null, finished: false }, null],
    [{ downloaded: 10, total: 0, finished: false }, null],
    [{ downloaded: 10, total: -5, finished: false }, null],
    [{ downloaded: 10, total: Number.POSITIVE_INFINITY, finished: false }, null],
  ])('%j → %s', (progress, percent) => {
    expect(updateProgressPercent(progress as UpdateProgress)).toBe(percent);
  });
});

describe('check schedule', () => {
  it('checks ten seconds after start, every four hours, and on focus only after fifteen minutes', async () => {
    const host = fakeHost();
    render(<DesktopTitleBar ipc={host.ipc} />);
    await settle();
    act(() => vi.advanceTimersByTime(9_999));
    expect(host.count('check_desktop_update')).toBe(0);
    act(() => vi.advanceTimersByTime(1));
    expect(host.count('check_desktop_update')).toBe(1);
    host.last('check_desktop_update').resolve(null);
    await settle();

    act(() => vi.advanceTimersByTime(14 * 60_000));
    fireEvent.focus(window);
    expect(host.count('check_desktop_update')).toBe(1);
    act(() => vi.advanceTimersByTime(60_000));
    fireEvent(window, new Event('online'));
    expect(host.count('check_desktop_update')).toBe(2);
    host.last('check_desktop_update').resolve(null);
    await settle();

    act(() => vi.advanceTimersByTime(4 * 3_600_000 - 15 * 60_000 - 10_000));
    expect(host.count('check_desktop_update')).toBe(3);
  });

  it('checks at once on a focus before the first timer, and drops triggers while a check runs', async () => {
    const host = fakeHost();
    render(<DesktopTitleBar ipc={host.ipc} />);
    fireEvent.focus(window);
    expect(host.count('check_desktop_update')).toBe(1);
    act(() => vi.advanceTimersByTime(10_000));
    fireEvent.click(updateButton());
    expect(host.count('check_desktop_update')).toBe(1);
  });

  it('stops its timers and listener when it goes away, and drops a late answer', async () => {
    const host = fakeHost();
    const view = render(<DesktopTitleBar ipc={host.ipc} />);
    await settle();
    fireEvent.focus(window);
    view.unmount();
    host.last('check_desktop_update').resolve({ version: '9.0.0', notes: '' });
    await settle();
    act(() => vi.advanceTimersByTime(5 * 3_600_000));
    expect(host.count('check_desktop_update')).toBe(1);
    expect(host.unlisten).toHaveBeenCalled();
  });
});

describe('update panel', () => {
  it('shows each state of a check', async () => {
    const host = fakeHost();
    render(<DesktopTitleBar ipc={host.ipc} />);
    await settle();
    expect(updateButton().getAttribute('aria-label')).toBe('Verificar atualizações');
    expect(updateButton().title).toBe('Atualizações do aplicativo');

    fireEvent.click(updateButton());
    expect(panel()?.textContent).toContain('Versão instalada: 1.1.1');
    expect(panel()?.textContent).toContain('Procurando atualizações…');
    expect(host.count('check_desktop_update')).toBe(1);

    host.last('check_desktop_update').reject('Não foi possível verificar atualizações. Confira sua conexão ou tente novamente mais tarde.');
    await settle();
    expect(screen.getByRole('alert').textContent).toContain('Não foi possível verificar atualizações.');
    expect(panel()?.textContent).toContain('O aplicativo verifica atualizações automaticamente.');

    fireEvent.click(screen.getByRole('button', { name: 'Verificar novamente' }));
    host.last('check_desktop_update').resolve({ version: '1.2.0', notes: 'Linha 1\nLinha 2' });
    await settle();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(panel()?.querySelector('h2')?.textContent).toBe('Nova versão 1.2.0');
    expect(panel()?.querySelector('.desktop-release-notes')?.textContent).toBe('Linha 1\nLinha 2');
    expect(updateButton().className).toContain('available');
    expect(updateButton().getAttribute('aria-label')).toBe('Atualização 1.2.0 disponível');
    expect(updateButton().title).toBe('Nova versão 1.2.0 disponível');

    fireEvent.click(screen.getByRole('button', { name: 'Verificar novamente' }));
    host.last('check_desktop_update').resolve(null);
    await settle();
    expect(panel()?.textContent).toContain('Você está usando a versão mais recente.');
    expect(screen.queryByRole('button', { name: 'Instalar atualização' })).toBeNull();

    fireEvent.keyDown(document, { key: 'Escape' });
    expect(panel()).toBeNull();
  });

  it('follows an install through download and verification, locking the window meanwhile', async () => {
    const host = fakeHost();
    render(<DesktopTitleBar ipc={host.ipc} />);
    fireEvent.click(updateButton());
    host.last('check_desktop_update').resolve({ version: '1.2.0', notes: '' });
    await settle();
    expect(panel()?.querySelector('.desktop-release-notes')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Instalar atualização' }));
    expect(host.count('install_desktop_update')).toBe(1);

    const status = () => screen.getByRole('status');
    expect(status().textContent).toBe('Baixando atualização…');
    expect(status().querySelector('progress')?.hasAttribute('value')).toBe(false);
    host.emit({ downloaded: 100, total: null, finished: false });
    expect(status().textContent).toBe('Baixando atualização…');
    host.emit({ downloaded: 100, total: 400, finished: false });
    expect(status().textContent).toBe('Baixando atualização: 25%');
    expect((status().querySelector('progress') as HTMLProgressElement).value).toBe(25);
    host.emit({ downloaded: 0, total: null, finished: true });
    expect(status().textContent).toBe('Verificando assinatura e instalando…');

    expect(screen.getByRole('button', { name: 'Atualizando…' }).hasAttribute('disabled')).toBe(true);
    expect(screen.queryByRole('button', { name: 'Verificar novamente' })).toBeNull();
    for (const name of ['Minimizar janela', 'Maximizar ou restaurar janela', 'Fechar aplicativo', 'Fechar atualização'])
      expect(screen.getByRole('button', { name }).hasAttribute('disabled')).toBe(true);
    fireEvent.keyDown(document, { key: 'Escape' });
    fireEvent.mouseDown(document.body);
    expect(panel()).not.toBeNull();
    act(() => vi.advanceTimersByTime(4 * 3_600_000));
    expect(host.count('check_desktop_update')).toBe(1);

    host.last('install_desktop_update').reject('A atualização não foi instalada. Verifique a conexão e tente novamente; a versão atual continua disponível.');
    await settle();
    expect(screen.getByRole('alert').textContent).toContain('A atualização não foi instalada.');
    expect(screen.queryByRole('status')).toBeNull();
    expect(screen.getByRole('button', { name: 'Instalar atualização' }).hasAttribute('disabled')).toBe(false);
    expect(screen.getByRole('button', { name: 'Fechar aplicativo' }).hasAttribute('disabled')).toBe(false);
    fireEvent.mouseDown(document.body);
    expect(panel()).toBeNull();
  });
});

describe('window controls and drag region', () => {
  it('drags from the free area, toggles maximize once on a double-click, and not from the buttons', async () => {
    const host = fakeHost();
    render(<DesktopTitleBar ipc={host.ipc} />);
    const bar = document.querySelector('.desktop-titlebar') as HTMLElement;
    fireEvent.mouseDown(bar, { button: 0, detail: 1 });
    expect(host.windowOps.startDragging).toHaveBeenCalledTimes(1);
    fireEvent.mouseDown(bar, { button: 0, detail: 2 });
    fireEvent.doubleClick(bar);
    expect(host.windowOps.toggleMaximize).toHaveBeenCalledTimes(1);
    fireEvent.mouseDown(bar, { button: 2, detail: 1 });
    fireEvent.mouseDown(updateButton(), { button: 0, detail: 2 });
    fireEvent.mouseDown(screen.getByRole('button', { name: 'Fechar aplicativo' }), { button: 0, detail: 2 });
    expect(host.windowOps.startDragging).toHaveBeenCalledTimes(1);
    expect(host.windowOps.toggleMaximize).toHaveBeenCalledTimes(1);

    fireEvent.click(screen.getByRole('button', { name: 'Minimizar janela' }));
    fireEvent.click(screen.getByRole('button', { name: 'Fechar aplicativo' }));
    expect(host.windowOps.minimize).toHaveBeenCalledTimes(1);
    expect(host.windowOps.close).toHaveBeenCalledTimes(1);
  });

  it('opens the panel with the error of a failed window operation', async () => {
    const host = fakeHost();
    host.windowOps.toggleMaximize.mockImplementationOnce(() => Promise.reject('A janela não respondeu.'));
    render(<DesktopTitleBar ipc={host.ipc} />);
    fireEvent.click(screen.getByRole('button', { name: 'Maximizar ou restaurar janela' }));
    await settle();
    expect(panel()).not.toBeNull();
    expect(screen.getByRole('alert').textContent).toBe('A janela não respondeu.');
  });
});

describe('title bar fonts', () => {
  it('uses the system\'s interface font, not a font of another system', () => {
    const titlebarCss = readFileSync(join(__dirname, 'titlebar.css'), 'utf8');
    const fonts = [...titlebarCss.matchAll(/font(?:-family)?:\s*([^;]+);/g)].map((match) => match[1]);
    expect(fonts.length).toBeGreaterThan(0);
    for (const font of fonts) {
      expect(font).toMatch(/system-ui/);
      expect(font).not.toMatch(/segoe/i);
    }
  });
});
