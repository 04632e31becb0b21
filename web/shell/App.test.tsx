// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from './App';
import { KEYS } from '../data/storage';
import { NOT_KEPT } from '../data/StorageRefusedBanner';

beforeEach(() => {
  localStorage.clear();
  document.documentElement.className = '';
});
afterEach(cleanup);

describe('frame in local mode', () => {
  it('brings the built-in administrator back when signing in again without a reload', async () => {
    render(<App />);
    expect(await screen.findByText('O que você deseja acessar?')).toBeTruthy();
    fireEvent.click(screen.getByText('Sair'));
    expect(localStorage.getItem(KEYS.session)).toBe('0');
    fireEvent.change(await screen.findByPlaceholderText('Digite seu usuário'), { target: { value: 'ana' } });
    fireEvent.change(screen.getByPlaceholderText('Digite sua senha'), { target: { value: 'x' } });
    fireEvent.click(screen.getByRole('button', { name: 'Entrar' }));
    expect(await screen.findByText('Gestão Financeira')).toBeTruthy();
    expect(screen.getAllByRole('heading', { level: 3 })).toHaveLength(4);
  });

  it('starts signed out when the session flag says so, without a loading screen', async () => {
    localStorage.setItem(KEYS.session, '0');
    render(<App />);
    expect(screen.queryByLabelText('Carregando')).toBeNull();
    expect(await screen.findByText('Acesse sua conta')).toBeTruthy();
  });

  it('resumes the stored module and page and ignores an unknown module id', async () => {
    localStorage.setItem(KEYS.currentModule, 'transit');
    localStorage.setItem(KEYS.currentPage, 'Calendário');
    const { unmount } = render(<App />);
    expect(await screen.findByText('Gestão de Cartões de Passagem')).toBeTruthy();
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('Calendário');
    unmount();
    localStorage.setItem(KEYS.currentModule, 'payroll');
    render(<App />);
    expect(await screen.findByText('O que você deseja acessar?')).toBeTruthy();
  });

  it('keeps running while storage refuses writes, says lastingly that changes are not kept, and clears it once a write succeeds', async () => {
    localStorage.setItem(KEYS.currentModule, 'people');
    localStorage.setItem(KEYS.currentPage, 'Visão geral');
    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    render(<App />);
    expect((await screen.findByRole('alert')).textContent).toBe(NOT_KEPT);
    fireEvent.click(screen.getByLabelText('Alternar tema'));
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('Visão geral');
    expect(screen.getByRole('alert').textContent).toBe(NOT_KEPT);
    setItem.mockRestore();
    fireEvent.click(screen.getByLabelText('Alternar tema'));
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
    expect(localStorage.getItem(KEYS.db)).not.toBeNull();
  });

  it('starts with storage blocked altogether and says that changes are not kept', async () => {
    const blocked = vi.spyOn(window, 'localStorage', 'get').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    render(<App />);
    fireEvent.click(await screen.findByText('Gestão de Pessoas'));
    expect((await screen.findByRole('alert')).textContent).toBe(NOT_KEPT);
    blocked.mockRestore();
    fireEvent.click(screen.getByLabelText('Alternar tema'));
    await waitFor(() => expect(screen.queryByRole('alert')?.textContent ?? null).toBeNull());
  });

  it('writes the store union back under both keys at start', async () => {
    localStorage.setItem(KEYS.stores, JSON.stringify(['A', 'B']));
    localStorage.setItem(KEYS.taxCompanies, JSON.stringify(['B', 'C']));
    render(<App />);
    await screen.findByText('O que você deseja acessar?');
    await waitFor(() => expect(JSON.parse(localStorage.getItem(KEYS.stores) as string)).toEqual(['A', 'B', 'C']));
    expect(JSON.parse(localStorage.getItem(KEYS.taxCompanies) as string)).toEqual(['A', 'B', 'C']);
  });

  it('writes nothing at start for keys that already hold their slice', async () => {
    const db = JSON.stringify({ employees: [{ id: 1, employee: 'Ana', store: 'A', role: 'Caixa', gender: 'Feminino' }], events: [] });
    localStorage.setItem(KEYS.db, db);
    localStorage.setItem(KEYS.stores, JSON.stringify(['A']));
    localStorage.setItem(KEYS.taxCompanies, JSON.stringify(['A']));
    localStorage.setItem(KEYS.occurrences, '[]');
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    render(<App />);
    await screen.findByText('O que você deseja acessar?');
    // The start's writes run after the first frame: the keys that were missing are written then.
    await waitFor(() => expect(setItem.mock.calls.map(([key]) => key)).toContain(KEYS.positions));
    const written = setItem.mock.calls.map(([key]) => key);
    setItem.mockRestore();
    for (const key of [KEYS.db, KEYS.stores, KEYS.taxCompanies, KEYS.occurrences]) expect(written, key).not.toContain(key);
  });
});
