// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import { useState } from 'react';
import type { Employee } from '../shared/domain/records';
import { TOAST_EVENT } from '../shared/ui/toast';

const apiFetch = vi.fn();
let server = true;
vi.mock('../bridge/apiFetch', async (original) => ({ ...(await original<typeof import('../bridge/apiFetch')>()), apiFetch: (...a: unknown[]) => apiFetch(...a) }));
vi.mock('../bridge/runMode', () => ({ usesServer: () => server, isDesktop: () => false }));

const { useGenderCompletion } = await import('./useGenderCompletion');

const person = (id: number, role: string, gender?: 'Masculino' | 'Feminino'): Employee => ({ id, employee: `P${id}`, role, store: 'X', hiredAt: '', ...(gender ? { gender } : {}) });
const answer = (status: number, body: unknown) => new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });

function useHarness(initial: Employee[], isAdmin = true) {
  const [employees, setList] = useState(initial);
  const setEmployees = (update: (current: Employee[]) => Employee[]) => setList(update);
  useGenderCompletion({ employees, setEmployees, stateLoaded: true, isAdmin });
  return { employees, setList };
}

let toasts: string[] = [];
const onToast = (e: Event) => toasts.push(String((e as CustomEvent).detail));

beforeEach(() => {
  server = true;
  toasts = [];
  apiFetch.mockReset();
  window.addEventListener(TOAST_EVENT, onToast);
});
afterEach(() => {
  cleanup();
  window.removeEventListener(TOAST_EVENT, onToast);
});

describe('useGenderCompletion', () => {
  it('asks once for the employees without sex and fills only valid answers', async () => {
    apiFetch.mockResolvedValue(answer(200, { results: [{ id: 1, gender: 'Masculino' }, { id: 2, gender: 'x' }, { id: 3, gender: 'Feminino' }] }));
    const { result } = renderHook(() => useHarness([person(1, 'Gerente'), person(2, 'Gerente'), person(3, 'Gerente', 'Masculino')]));
    await waitFor(() => expect(result.current.employees[0].gender).toBe('Masculino'));
    expect(apiFetch).toHaveBeenCalledTimes(1);
    const [path, options] = apiFetch.mock.calls[0];
    expect(path).toBe('/api/infer-genders');
    expect(JSON.parse(options.body)).toEqual({ people: [{ id: 1, name: 'P1', role: 'Gerente' }, { id: 2, name: 'P2', role: 'Gerente' }] });
    expect(result.current.employees.map((e) => e.gender)).toEqual(['Masculino', undefined, 'Masculino']);
    expect(toasts).toContain('Sexo preenchido automaticamente em 1 cadastro(s)');

    act(() => result.current.setList((list) => [...list, person(4, 'Gerente')]));
    await new Promise((r) => setTimeout(r, 20));
    expect(apiFetch).toHaveBeenCalledTimes(1);
  });

  it('does not retry after a failure', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    apiFetch.mockResolvedValue(answer(500, { error: 'IA indisponível' }));
    const { result } = renderHook(() => useHarness([person(1, 'Gerente')]));
    await waitFor(() => expect(error).toHaveBeenCalledWith('Falha ao completar o sexo dos cadastros com IA', 'IA indisponível'));
    act(() => result.current.setList((list) => [...list, person(2, 'Gerente')]));
    await new Promise((r) => setTimeout(r, 20));
    expect(apiFetch).toHaveBeenCalledTimes(1);
    expect(result.current.employees[0].gender).toBeUndefined();
    error.mockRestore();
  });

  it.each([
    ['in local mode', false, true],
    ['for an operator', true, false],
  ])('sends nothing %s', async (_label, mode, admin) => {
    server = mode;
    renderHook(() => useHarness([person(1, 'Gerente')], admin));
    await new Promise((r) => setTimeout(r, 20));
    expect(apiFetch).not.toHaveBeenCalled();
  });

  it('applies the job title sex in local mode too, with one toast', async () => {
    server = false;
    const { result } = renderHook(() => useHarness([person(1, 'Operador de caixa', 'Masculino'), person(2, 'Repositor')]));
    await waitFor(() => expect(result.current.employees.map((e) => e.gender)).toEqual(['Feminino', 'Masculino']));
    expect(toasts.filter((t) => t === 'Sexo corrigido conforme a função cadastrada')).toHaveLength(1);
  });
});
