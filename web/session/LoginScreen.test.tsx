// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { LoginScreen } from './LoginScreen.tsx';
import { login } from './login.ts';

type Invoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

function browserServerMode() {
  vi.stubGlobal('location', { hostname: 'rh.example.com' });
}

function desktopShell(invoke: Invoke) {
  const spy = vi.fn(invoke);
  vi.stubGlobal('__TARVO_DESKTOP__', true);
  vi.stubGlobal('__TARVO_IPC__', { invoke: spy });
  return spy;
}

function jsonResponse(status: number, body: unknown) {
  return new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const userField = () => screen.getByLabelText('Usuário') as HTMLInputElement;
const passwordField = () => screen.getByLabelText('Senha') as HTMLInputElement;
const rememberBox = () => screen.getByRole('checkbox', { name: /Salvar senha neste computador/ }) as HTMLInputElement;

function fillAndSubmit(username: string, password: string) {
  fireEvent.change(userField(), { target: { value: username } });
  fireEvent.change(passwordField(), { target: { value: password } });
  fireEvent.submit(userField().form!);
}

beforeEach(() => {
  localStorage.clear();
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('login', () => {
  it('local mode signs in at once without sending anything', async () => {
    const fetchMock = vi.fn();
    vi.stubGlobal('fetch', fetchMock);
    await expect(login('x', 'y', false)).resolves.toEqual({ ok: true });
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('a browser in server mode posts the typed name and password as JSON', async () => {
    browserServerMode();
    const fetchMock = vi.fn(async () => jsonResponse(200, { ok: true, user: { id: 1 } }));
    vi.stubGlobal('fetch', fetchMock);
    await expect(login('ana', ' s3nha ', true)).resolves.toEqual({ ok: true, user: { id: 1 } });
    expect(fetchMock).toHaveBeenCalledWith('/api/auth/login', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ username: 'ana', password: ' s3nha ' }),
      credentials: 'same-origin',
    });
  });

  it.each<[string, { status: number; body: string; contentType: string }, string]>([
    ['refusal with the server\'s text', { status: 401, body: '{"error":"Usuário ou senha inválidos."}', contentType: 'application/json' }, 'Usuário ou senha inválidos.'],
    ['refusal without text', { status: 500, body: '{}', contentType: 'application/json' }, 'Não foi possível entrar.'],
    ['refusal with an empty text', { status: 403, body: '{"error":""}', contentType: 'text/plain' }, 'Não foi possível entrar.'],
    ['refusal with an HTML page', { status: 502, body: '<html>', contentType: 'text/html' }, 'Não foi possível entrar.'],
    ['2xx that is not JSON', { status: 200, body: '<html>', contentType: 'text/html' }, 'O servidor respondeu em um formato inválido. Atualize a página e tente novamente.'],
  ])('desktop: %s', async (_label, answer, message) => {
    desktopShell(async () => answer);
    await expect(login('ana', 'x', false)).rejects.toThrow(new Error(message));
  });

  it('desktop: parses the body whatever its content type and sends a null password when empty', async () => {
    const invoke = desktopShell(async () => ({ status: 200, body: '{"ok":true}', contentType: 'text/plain' }));
    await expect(login('ana', '', true)).resolves.toEqual({ ok: true });
    expect(invoke).toHaveBeenCalledWith('desktop_login', { username: 'ana', password: null, remember: true });
  });

  it('desktop: the host\'s sentence becomes an error object with that message', async () => {
    desktopShell(() => Promise.reject('Digite sua senha.'));
    const failure = await login('ana', '', false).catch((reason: unknown) => reason);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe('Digite sua senha.');
  });
});

describe('LoginScreen in local mode', () => {
  it('signs in with any name and password, marks the session and calls onLogin', async () => {
    const onLogin = vi.fn();
    render(<LoginScreen onLogin={onLogin} />);
    expect(document.activeElement).toBe(userField());
    fillAndSubmit('qualquer', 'coisa');
    await waitFor(() => expect(onLogin).toHaveBeenCalledOnce());
    expect(localStorage.getItem('fendral_session')).toBe('1');
  });
});

describe('LoginScreen in a browser on a server', () => {
  beforeEach(browserServerMode);

  it('has no remember box and always requires the password', () => {
    render(<LoginScreen onLogin={() => {}} />);
    expect(screen.queryByRole('checkbox')).toBeNull();
    expect(passwordField().required).toBe(true);
    expect(passwordField().placeholder).toBe('Digite sua senha');
  });

  it('is busy while the request runs, then shows the server\'s refusal in place', async () => {
    const answer = deferred<Response>();
    vi.stubGlobal('fetch', vi.fn(() => answer.promise));
    const onLogin = vi.fn();
    render(<LoginScreen onLogin={onLogin} />);
    fillAndSubmit('  ana  ', 'errada');
    const button = screen.getByRole('button', { name: 'Entrando...' }) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    await act(async () => answer.resolve(jsonResponse(401, { error: 'Usuário ou senha inválidos.' })));
    expect(screen.getByRole('alert').textContent).toBe('Usuário ou senha inválidos.');
    expect((screen.getByRole('button', { name: 'Entrar' }) as HTMLButtonElement).disabled).toBe(false);
    expect(onLogin).not.toHaveBeenCalled();
    expect(localStorage.getItem('fendral_session')).toBeNull();
    const fetchMock = vi.mocked(fetch);
    expect(JSON.parse(String(fetchMock.mock.calls[0][1]?.body))).toEqual({ username: 'ana', password: 'errada' });
  });

  it('clears the old error on the next submission and signs in', async () => {
    vi.stubGlobal('fetch', vi.fn()
      .mockResolvedValueOnce(new Response('<html>', { status: 404, headers: { 'Content-Type': 'text/html' } }))
      .mockResolvedValueOnce(jsonResponse(200, { ok: true })));
    const onLogin = vi.fn();
    render(<LoginScreen onLogin={onLogin} />);
    fillAndSubmit('ana', 'x');
    await screen.findByText('A API do sistema ainda não está disponível nesta versão. Atualize a página com Ctrl+F5.');
    fillAndSubmit('ana', 'x');
    await waitFor(() => expect(onLogin).toHaveBeenCalledOnce());
    expect(screen.queryByRole('alert')).toBeNull();
    expect(localStorage.getItem('fendral_session')).toBe('1');
  });

  it('shows "Não foi possível entrar." for a failure that is not an error object', async () => {
    vi.stubGlobal('fetch', vi.fn(() => Promise.reject('offline')));
    render(<LoginScreen onLogin={() => {}} />);
    fillAndSubmit('ana', 'x');
    expect((await screen.findByRole('alert')).textContent).toBe('Não foi possível entrar.');
  });

  it('shows and hides the password', () => {
    render(<LoginScreen onLogin={() => {}} />);
    expect(passwordField().type).toBe('password');
    fireEvent.click(screen.getByRole('button', { name: 'Mostrar' }));
    expect(passwordField().type).toBe('text');
    fireEvent.click(screen.getByRole('button', { name: 'Ocultar' }));
    expect(passwordField().type).toBe('password');
  });
});

describe('LoginScreen in the desktop shell', () => {
  function host(handlers: Partial<Record<string, Invoke>>) {
    return desktopShell((command, args) => {
      const handler = handlers[command];
      return handler ? handler(command, args) : Promise.reject(`unexpected ${command}`);
    });
  }

  it('prefills the saved user, ticks the box and lets the password stay empty only for that exact name', async () => {
    host({ saved_login_user: async () => 'Ana' });
    render(<LoginScreen onLogin={() => {}} />);
    await waitFor(() => expect(userField().value).toBe('Ana'));
    expect(rememberBox().checked).toBe(true);
    expect(passwordField().required).toBe(false);
    expect(passwordField().placeholder).toBe('Senha salva neste computador');

    fireEvent.change(userField(), { target: { value: ' Ana ' } });
    expect(passwordField().required).toBe(false);
    fireEvent.change(userField(), { target: { value: 'ana' } });
    expect(passwordField().required).toBe(true);
    expect(passwordField().placeholder).toBe('Digite sua senha');
  });

  it('without a saved login the box starts unticked and the password is required', async () => {
    const invoke = host({ saved_login_user: async () => null });
    render(<LoginScreen onLogin={() => {}} />);
    await waitFor(() => expect(invoke).toHaveBeenCalledWith('saved_login_user', {}));
    expect(rememberBox().checked).toBe(false);
    expect(passwordField().required).toBe(true);
    expect(userField().value).toBe('');
  });

  it('shows a failed prefill as the error text', async () => {
    host({ saved_login_user: () => Promise.reject('Senha salva inválida. Esqueça a senha e entre novamente.') });
    render(<LoginScreen onLogin={() => {}} />);
    expect((await screen.findByRole('alert')).textContent).toBe('Senha salva inválida. Esqueça a senha e entre novamente.');
  });

  it('signs in with the saved password through desktop_login', async () => {
    const invoke = host({
      saved_login_user: async () => 'ana',
      desktop_login: async () => ({ status: 200, body: '{"ok":true}', contentType: 'application/json' }),
    });
    const onLogin = vi.fn();
    render(<LoginScreen onLogin={onLogin} />);
    await waitFor(() => expect(userField().value).toBe('ana'));
    fireEvent.submit(userField().form!);
    await waitFor(() => expect(onLogin).toHaveBeenCalledOnce());
    expect(invoke).toHaveBeenCalledWith('desktop_login', { username: 'ana', password: null, remember: true });
    expect(localStorage.getItem('fendral_session')).toBe('1');
  });

  it('shows the host\'s sentence when desktop_login is rejected', async () => {
    host({ saved_login_user: async () => null, desktop_login: () => Promise.reject('Não foi possível conectar à API. Verifique sua conexão.') });
    render(<LoginScreen onLogin={() => {}} />);
    fillAndSubmit('ana', 'x');
    expect((await screen.findByRole('alert')).textContent).toBe('Não foi possível conectar à API. Verifique sua conexão.');
  });

  it('unticking forgets the login at once; the password becomes required again', async () => {
    const invoke = host({ saved_login_user: async () => 'ana', forget_login: async () => null });
    render(<LoginScreen onLogin={() => {}} />);
    await waitFor(() => expect(rememberBox().checked).toBe(true));
    fireEvent.click(rememberBox());
    expect(rememberBox().checked).toBe(false);
    await waitFor(() => expect(passwordField().required).toBe(true));
    expect(invoke).toHaveBeenCalledWith('forget_login', {});
  });

  it('ticking only sets remember; nothing is called until sign-in', async () => {
    const invoke = host({ saved_login_user: async () => null });
    render(<LoginScreen onLogin={() => {}} />);
    await waitFor(() => expect(invoke).toHaveBeenCalledTimes(1));
    fireEvent.click(rememberBox());
    expect(rememberBox().checked).toBe(true);
    expect(invoke).toHaveBeenCalledTimes(1);
  });

  it('a failed forget ticks the box again and shows the host\'s sentence', async () => {
    host({ saved_login_user: async () => 'ana', forget_login: () => Promise.reject('Não foi possível remover a senha salva.') });
    render(<LoginScreen onLogin={() => {}} />);
    await waitFor(() => expect(rememberBox().checked).toBe(true));
    fireEvent.click(rememberBox());
    expect((await screen.findByRole('alert')).textContent).toBe('Não foi possível remover a senha salva.');
    expect(rememberBox().checked).toBe(true);
    expect(passwordField().required).toBe(false);
  });

  it('disables the box while signing in', async () => {
    const answer = deferred<unknown>();
    host({ saved_login_user: async () => null, desktop_login: () => answer.promise });
    render(<LoginScreen onLogin={() => {}} />);
    fillAndSubmit('ana', 'x');
    expect(rememberBox().disabled).toBe(true);
    await act(async () => answer.resolve({ status: 401, body: '{"error":"Senha incorreta."}', contentType: 'application/json' }));
    expect(rememberBox().disabled).toBe(false);
    expect(screen.getByRole('alert').textContent).toBe('Senha incorreta.');
  });

  it('speaks of this system, never of Windows, in every text and placeholder it shows', async () => {
    host({ saved_login_user: async () => 'ana' });
    const { container } = render(<LoginScreen onLogin={() => {}} />);
    await waitFor(() => expect(passwordField().required).toBe(false));
    const shown = [
      container.textContent ?? '',
      ...Array.from(container.querySelectorAll('input'), (input) => input.placeholder),
      ...Array.from(container.querySelectorAll('img'), (image) => image.alt),
    ];
    expect(shown.join(' ')).toContain('chaveiro do sistema');
    for (const text of shown) expect(text).not.toMatch(/windows/i);
  });
});
