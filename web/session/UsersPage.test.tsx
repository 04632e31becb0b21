// @vitest-environment jsdom
// The users page against the API double, reached the way the desktop shell
// reaches it: `api_request` through a stand-in of the host that keeps the
// session cookie.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { startDouble } from '../../tests/api-double/server.mjs';
import type { RunningDouble } from '../../tests/api-double/server.d.mts';
import { UsersPage } from './UsersPage';
import { toggleStore, userFromServer } from './users';

// Each step is a round trip to a real server: wait generously on a busy machine.
configure({ asyncUtilTimeout: 15_000 });

let double: RunningDouble;
let cookie = '';

async function hostRequest(args: Record<string, unknown>) {
  const { path, method, body } = args as { path: string; method: string; body: string | null };
  const answer = await fetch(double.url + path, {
    method,
    body: body ?? undefined,
    headers: { cookie, ...(body === null ? {} : { 'content-type': 'application/json' }) },
  });
  const set = answer.headers.get('set-cookie');
  if (set) cookie = set.split(';')[0];
  return { status: answer.status, body: await answer.text(), contentType: answer.headers.get('content-type') ?? 'text/plain' };
}

beforeAll(async () => {
  double = await startDouble({ port: 0 });
});
afterAll(() => double?.close());

beforeEach(async () => {
  double.control.reset();
  cookie = '';
  vi.stubGlobal('__TARVO_DESKTOP__', true);
  vi.stubGlobal('__TARVO_IPC__', {
    invoke: (command: string, args: Record<string, unknown>) =>
      command === 'api_request' ? hostRequest(args) : Promise.reject(`Comando "${command}" não encontrado.`),
  });
  await hostRequest({ path: '/api/auth/login', method: 'POST', body: JSON.stringify({ username: 'admin', password: 'admin123' }) });
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const usersSent = (method: string) =>
  double.control.log().filter((r) => r.path === '/api/users' && r.method === method).map((r) => JSON.parse(r.body));
const row = (name: string) => screen.getByRole('listitem', { name });
const formBox = (label: string | RegExp) => within(screen.getByRole('form', { name: 'Perfil' })).getByRole('checkbox', { name: label });

async function shown() {
  render(<UsersPage stores={['Loja Centro', 'Loja Norte']} />);
  await screen.findByRole('listitem', { name: 'Administrador do Sistema' });
}

describe('users page', { timeout: 60_000 }, () => {
  it('lists the users with their areas, stores, role and state', async () => {
    await shown();
    const operator = within(row('Operador de Loja'));
    // "people,transit" as text from the server, stores as a text too.
    expect(operator.getByText('RH')).toBeTruthy();
    expect(operator.getByText('Cartões de passagem')).toBeTruthy();
    expect(operator.queryByText('Financeiro')).toBeNull();
    expect(operator.getByText('Loja Centro')).toBeTruthy();
    expect(operator.getByText('Operador')).toBeTruthy();
    expect(operator.getByText('Ativo')).toBeTruthy();
    expect(operator.getByText('OD')).toBeTruthy();
    const admin = within(row('Administrador do Sistema'));
    expect(admin.getByText('Todas as lojas')).toBeTruthy();
    expect(admin.getByText('Administrador')).toBeTruthy();
    expect(admin.getByText('Administrativo')).toBeTruthy();
  });

  it('creates a user, refusing a form without stores or areas first', async () => {
    await shown();
    fireEvent.change(screen.getByLabelText('Nome completo'), { target: { value: 'Maria Souza' } });
    fireEvent.change(screen.getByLabelText('Usuário'), { target: { value: 'maria' } });
    fireEvent.change(screen.getByLabelText('Senha'), { target: { value: 'segredo123' } });
    fireEvent.click(formBox('Loja Norte'));
    fireEvent.click(formBox('Loja Norte'));
    fireEvent.submit(screen.getByRole('form', { name: 'Perfil' }));
    expect(screen.getByRole('alert').textContent).toBe('Selecione pelo menos uma loja para o usuário.');
    fireEvent.click(formBox('Loja Norte'));
    fireEvent.click(formBox(/^RH/));
    fireEvent.submit(screen.getByRole('form', { name: 'Perfil' }));
    expect(screen.getByRole('alert').textContent).toBe('Selecione pelo menos uma área para o usuário.');
    expect(usersSent('POST')).toEqual([]);

    fireEvent.click(formBox(/^Financeiro/));
    fireEvent.submit(screen.getByRole('form', { name: 'Perfil' }));
    await screen.findByRole('listitem', { name: 'Maria Souza' });
    expect(usersSent('POST')).toEqual([
      { id: 0, fullName: 'Maria Souza', username: 'maria', password: 'segredo123', role: 'operator', active: true, modules: ['finance'], storeAccess: ['Loja Norte'] },
    ]);
    expect((screen.getByLabelText('Nome completo') as HTMLInputElement).value).toBe('');
  });

  it('edits a user without changing the password, and shows the server\'s refusal in place', async () => {
    await shown();
    fireEvent.click(within(row('Operador de Loja')).getByRole('button', { name: 'Editar' }));
    expect(screen.getByRole('heading', { name: 'Editar perfil' })).toBeTruthy();
    expect(screen.getByLabelText('Nova senha (opcional)')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Usuário'), { target: { value: 'admin' } });
    fireEvent.submit(screen.getByRole('form', { name: 'Perfil' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Este usuário já existe.');
    expect((screen.getByLabelText('Usuário') as HTMLInputElement).value).toBe('admin');

    fireEvent.change(screen.getByLabelText('Usuário'), { target: { value: 'caixa' } });
    fireEvent.click(screen.getByRole('button', { name: 'Salvar alterações' }));
    await screen.findByText('@caixa');
    const sent = usersSent('PUT').at(-1);
    expect(sent).toMatchObject({ id: 2, username: 'caixa', password: '', modules: ['people', 'transit'], storeAccess: ['Loja Centro'] });
    expect(screen.getByRole('heading', { name: 'Novo perfil' })).toBeTruthy();
  });

  it('deactivates and activates, and shows why when the server refuses', async () => {
    await shown();
    fireEvent.click(within(row('Operador de Loja')).getByRole('button', { name: 'Desativar' }));
    await waitFor(() => expect(within(row('Operador de Loja')).getByText('Inativo')).toBeTruthy());
    expect(usersSent('PUT').at(-1)).toMatchObject({ id: 2, active: false, password: '' });

    double.control.switch({ path: '/api/users', method: 'PUT', mode: 'fail', status: 500, error: 'Falha ao gravar o usuário.' });
    fireEvent.click(within(row('Operador de Loja')).getByRole('button', { name: 'Ativar' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Falha ao gravar o usuário.');
    expect(within(row('Operador de Loja')).getByText('Inativo')).toBeTruthy();
  });

  it('a host that cannot reach the server says so for the list, and "Não foi possível salvar." for a save', async () => {
    vi.stubGlobal('__TARVO_IPC__', { invoke: () => Promise.reject('Não foi possível conectar à API. Verifique sua conexão.') });
    render(<UsersPage stores={[]} />);
    expect((await screen.findByRole('alert')).textContent).toBe('Não foi possível conectar à API. Verifique sua conexão.');
    expect(screen.queryByText('Carregando...')).toBeNull();
    fireEvent.change(screen.getByLabelText('Nome completo'), { target: { value: 'Ana' } });
    fireEvent.change(screen.getByLabelText('Usuário'), { target: { value: 'ana' } });
    fireEvent.change(screen.getByLabelText('Senha'), { target: { value: '12345678' } });
    fireEvent.submit(screen.getByRole('form', { name: 'Perfil' }));
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe('Não foi possível salvar.'));
    expect((screen.getByLabelText('Nome completo') as HTMLInputElement).value).toBe('Ana');
  });
});

describe('user rules', () => {
  it.each([
    [['*'], 'Loja Norte', ['Loja Norte']],
    [['Loja Norte'], 'Loja Norte', []],
    [['Loja Norte'], '*', ['*']],
    [['*'], '*', ['*']],
    [['A'], 'B', ['A', 'B']],
  ])('store access %j after choosing %s is %j', (before, store, after) => {
    expect(toggleStore(before, store)).toEqual(after);
  });

  it('a listed administrator gets the administrative area; store_access is not read', () => {
    const user = userFromServer({ id: 1, role: 'admin', modules: ['people'], store_access: 'Loja Centro', active: 1, extra: 'x' });
    expect(user).toMatchObject({ modules: ['people', 'administrative'], storeAccess: ['*'], active: true, extra: 'x' });
  });
});
