import { useEffect, useState, type FormEvent } from 'react';
import { isDesktop } from '../bridge/runMode.ts';
import { KEYS, writeKey } from '../data/storage.ts';
import { LOGIN_FAILED, forgetLogin, login, savedLoginUser } from './login.ts';


const LOGO = '/brunela-tarvo-logo.png?v=4';

function rejectionText(reason: unknown): string {
  return reason instanceof Error ? reason.message : String(reason);
}

/** The password may stay empty only for the saved user, compared exactly as the host does. */
export function passwordOptional(savedUser: string | null, username: string): boolean {
  return savedUser !== null && savedUser === username.trim();
}

export function LoginScreen({ onLogin }: { onLogin: () => void }) {
  const desktop = isDesktop();
  const [username, setUsername] = useState('');
  const [password, setPassword] = useState('');
  const [showPassword, setShowPassword] = useState(false);
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const [remember, setRemember] = useState(false);
  const [savedUser, setSavedUser] = useState<string | null>(null);

  useEffect(() => {
    if (!desktop) return;
    let gone = false;
    savedLoginUser().then(
      (name) => {
        if (gone || typeof name !== 'string' || name === '') return;
        setSavedUser(name);
        setUsername(name);
        setRemember(true);
      },
      (reason) => {
        if (!gone) setError(rejectionText(reason));
      },
    );
    return () => {
      gone = true;
    };
  }, [desktop]);

  const optional = passwordOptional(savedUser, username);

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    setError('');
    setBusy(true);
    try {
      await login(username.trim(), password, remember);
      writeKey(KEYS.session, '1');
      onLogin();
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : LOGIN_FAILED);
    } finally {
      setBusy(false);
    }
  }

  function toggleRemember(checked: boolean) {
    if (checked) {
      setRemember(true);
      return;
    }
    setRemember(false);
    forgetLogin().then(
      () => setSavedUser(null),
      (reason) => {
        setRemember(true);
        setError(rejectionText(reason));
      },
    );
  }

  return (
    <div className="flex min-h-screen items-center justify-center bg-slate-100 p-4 dark:bg-forest-950">
      <div className="w-full max-w-[980px] overflow-hidden rounded-3xl bg-white shadow-soft dark:bg-forest-900 md:grid md:grid-cols-[0.9fr_1.1fr]">
        <aside className="hidden min-h-[650px] flex-col bg-[#262626] p-10 text-white md:flex">
          <img src={LOGO} alt="Brunela Tarvo" className="h-[82px] w-52 object-contain object-left" />
          <div className="mt-auto">
            <p className="text-xs font-semibold uppercase tracking-[0.2em] text-slate-300">Portal administrativo</p>
            <h2 className="mt-4 text-4xl font-bold leading-tight">
              Velunda,
              <br />
              em um só lugar.
            </h2>
            <p className="mt-4 max-w-sm text-sm leading-relaxed text-slate-300">
              Acompanhe sua equipe, ocorrências de RH e cartões de passagem com segurança e organização.
            </p>
          </div>
          <p className="mt-auto pt-10 text-xs text-slate-300">Brunela Tarvo · Ambiente seguro</p>
        </aside>

        <main className="flex flex-col justify-center p-8 sm:p-12">
          <img src={LOGO} alt="Brunela Tarvo" className="mb-8 h-16 w-40 object-contain object-left md:hidden" />
          <p className="text-xs font-semibold uppercase tracking-[0.2em] text-slate-500 dark:text-slate-400">Bem-vindo de volta</p>
          <h1 className="mt-2 text-3xl font-bold text-slate-900 dark:text-white">Acesse sua conta</h1>
          <p className="mt-2 text-sm text-slate-500 dark:text-slate-400">Informe seus dados para entrar no sistema.</p>

          <form className="mt-8 space-y-5" onSubmit={submit}>
            <div>
              <label htmlFor="login-username" className="block text-sm font-semibold text-slate-600 dark:text-slate-300">
                Usuário
              </label>
              <input
                id="login-username"
                name="username"
                type="text"
                autoComplete="username"
                placeholder="Digite seu usuário"
                required
                autoFocus
                value={username}
                onChange={(event) => setUsername(event.target.value)}
                className="mt-1.5 w-full rounded-xl border border-slate-200 bg-white px-4 py-3 text-sm text-slate-900 outline-none focus:border-slate-400 focus:ring-2 focus:ring-slate-200 dark:border-forest-700 dark:bg-forest-800 dark:text-white dark:focus:ring-forest-700"
              />
            </div>

            <div>
              <label htmlFor="login-password" className="block text-sm font-semibold text-slate-600 dark:text-slate-300">
                Senha
              </label>
              <div className="relative mt-1.5">
                <input
                  id="login-password"
                  name="password"
                  type={showPassword ? 'text' : 'password'}
                  autoComplete="current-password"
                  placeholder={optional ? 'Senha salva neste computador' : 'Digite sua senha'}
                  required={!optional}
                  value={password}
                  onChange={(event) => setPassword(event.target.value)}
                  className="w-full rounded-xl border border-slate-200 bg-white py-3 pl-4 pr-24 text-sm text-slate-900 outline-none focus:border-slate-400 focus:ring-2 focus:ring-slate-200 dark:border-forest-700 dark:bg-forest-800 dark:text-white dark:focus:ring-forest-700"
                />
                <button
                  type="button"
                  onClick={() => setShowPassword((shown) => !shown)}
                  className="absolute inset-y-0 right-0 px-4 text-xs font-semibold text-slate-500 hover:text-slate-800 dark:text-slate-400 dark:hover:text-white"
                >
                  {showPassword ? 'Ocultar' : 'Mostrar'}
                </button>
              </div>
            </div>

            {desktop ? (
              <label className="flex items-start gap-3 text-sm text-slate-600 dark:text-slate-300">
                <input
                  type="checkbox"
                  checked={remember}
                  disabled={busy}
                  onChange={(event) => toggleRemember(event.target.checked)}
                  className="mt-0.5 h-4 w-4 rounded border-slate-300"
                />
                <span>
                  <span className="block font-semibold">Salvar senha neste computador</span>
                  <span className="block text-xs text-slate-500 dark:text-slate-400">
                    Guardada no chaveiro do sistema. Desmarque para esquecer a senha salva.
                  </span>
                </span>
              </label>
            ) : null}

            {error ? (
              <div role="alert" className="rounded-xl border border-red-200 bg-red-50 px-4 py-3 text-sm text-red-700 dark:border-red-900 dark:bg-red-950 dark:text-red-300">
                {error}
              </div>
            ) : null}

            <button
              type="submit"
              disabled={busy}
              className="sign-in-submit w-full rounded-xl bg-forest-900 px-4 py-3 text-sm font-semibold text-white transition hover:bg-forest-800 disabled:cursor-not-allowed disabled:opacity-60"
            >
              {busy ? 'Entrando...' : 'Entrar'}
            </button>
          </form>

          <div className="mt-8 flex items-center gap-3 text-xs text-slate-400">
            <span className="h-px flex-1 bg-slate-200 dark:bg-forest-700" />
            <span>Acesso restrito e protegido</span>
            <span className="h-px flex-1 bg-slate-200 dark:bg-forest-700" />
          </div>
        </main>
      </div>
    </div>
  );
}
