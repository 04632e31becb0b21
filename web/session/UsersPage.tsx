import { useCallback, useEffect, useRef, useState, type FormEvent } from 'react';
import { Pencil, ShieldCheck, UserPlus } from 'lucide-react';
import { FormField } from '../shared/ui/FormField';
import { PageHeader } from '../shared/ui/PageHeader';
import type { ModuleId, UserRole } from '../shared/domain/modules';
import {
  ALL_STORES, EMPTY_USER, MODULE_OPTIONS, createUser, failureText, formFor, formProblem, initials, listUsers,
  toggleModule, toggleStore, updateUser, withActiveToggled, type UserProfile,
} from './users';

const CHIP = 'rounded-full bg-slate-100 px-2 py-0.5 text-xs font-semibold text-slate-600';

function storeLabel(store: string): string {
  return store === ALL_STORES ? 'Todas as lojas' : store;
}

/** Administrators create and edit users, and switch accounts on and off. */
export function UsersPage({ stores }: { stores: string[] }) {
  const [users, setUsers] = useState<UserProfile[]>([]);
  const [form, setForm] = useState<UserProfile>(EMPTY_USER);
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');
  const shown = useRef(true);

  const reload = useCallback(async () => {
    try {
      const list = await listUsers();
      if (shown.current) setUsers(list);
    } catch (failure) {
      // A host sentence arrives as plain text; it says more than a fixed one.
      if (shown.current) setError(failure instanceof Error ? failure.message : String(failure));
    } finally {
      if (shown.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    shown.current = true;
    void reload();
    return () => {
      shown.current = false;
    };
  }, [reload]);

  const editing = form.id !== 0;
  const change = (patch: Partial<UserProfile>) => setForm((current) => ({ ...current, ...patch }));

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    setError('');
    const problem = formProblem(form);
    if (problem) {
      setError(problem);
      return;
    }
    setSaving(true);
    try {
      await (editing ? updateUser(form) : createUser(form));
      setForm(EMPTY_USER);
      await reload();
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setSaving(false);
    }
  }

  async function toggleActive(user: UserProfile) {
    setError('');
    try {
      await updateUser(withActiveToggled(user));
    } catch (failure) {
      // The list stays as it was; the reason is shown where the form's are.
      setError(failureText(failure));
      return;
    }
    await reload();
  }

  return (
    <div className="fade-in">
      <PageHeader title="Perfis e usuários" sub="Controle o perfil e as áreas que cada usuário pode acessar." />
      <div className="grid items-start gap-6 xl:grid-cols-[460px_1fr]">
        <form onSubmit={submit} className="space-y-4 rounded-2xl border border-slate-200 bg-white p-6 shadow-soft" aria-label="Perfil">
          <div className="flex items-center gap-3">
            <span className="grid h-10 w-10 place-items-center rounded-xl bg-forest-100 text-forest-800">
              <UserPlus size={18} />
            </span>
            <div>
              <h2 className="text-lg font-bold text-slate-900">{editing ? 'Editar perfil' : 'Novo perfil'}</h2>
              <p className="text-xs text-slate-500">Senha mínima de 8 caracteres</p>
            </div>
          </div>
          <FormField label="Nome completo">
            <input required value={form.fullName} onChange={(e) => change({ fullName: e.target.value })} />
          </FormField>
          <FormField label="Usuário">
            <input required autoComplete="off" value={form.username} onChange={(e) => change({ username: e.target.value })} />
          </FormField>
          <FormField label={editing ? 'Nova senha (opcional)' : 'Senha'}>
            <input
              type="password"
              autoComplete="new-password"
              required={!editing}
              value={form.password}
              onChange={(e) => change({ password: e.target.value })}
            />
          </FormField>
          <FormField label="Permissão">
            <select value={form.role} onChange={(e) => change({ role: e.target.value as UserRole })}>
              <option value="admin">Administrador</option>
              <option value="operator">Operador</option>
            </select>
          </FormField>

          <fieldset>
            <legend className="text-sm font-semibold text-slate-600">Lojas permitidas</legend>
            <p className="text-xs text-slate-500">Marque uma, várias ou todas as lojas.</p>
            <div className="mt-2 grid gap-2 sm:grid-cols-2">
              {[ALL_STORES, ...stores].map((store) => (
                <label key={store} className="flex items-center gap-2 rounded-xl border border-slate-200 px-3 py-2 text-sm text-slate-700">
                  <input
                    type="checkbox"
                    checked={form.storeAccess.includes(store)}
                    onChange={() => change({ storeAccess: toggleStore(form.storeAccess, store) })}
                  />
                  {storeLabel(store)}
                </label>
              ))}
            </div>
          </fieldset>

          <fieldset>
            <legend className="text-sm font-semibold text-slate-600">Áreas permitidas</legend>
            <p className="text-xs text-slate-500">Marque tudo que este usuário poderá acessar.</p>
            <div className="mt-2 space-y-2">
              {MODULE_OPTIONS.map(({ value, label, description, icon: Icon }) => (
                <label key={value} className="flex items-start gap-3 rounded-xl border border-slate-200 px-3 py-2 text-sm">
                  <input
                    type="checkbox"
                    className="mt-1"
                    checked={form.modules.includes(value)}
                    onChange={() => change({ modules: toggleModule(form.modules, value as ModuleId) })}
                  />
                  <Icon size={16} className="mt-0.5 shrink-0 text-forest-800" aria-hidden />
                  <span>
                    <span className="block font-semibold text-slate-800">{label}</span>
                    <span className="block text-xs text-slate-500">{description}</span>
                  </span>
                </label>
              ))}
            </div>
          </fieldset>

          {error ? (
            <div role="alert" className="rounded-xl border border-red-200 bg-red-50 px-4 py-3 text-sm text-red-700">
              {error}
            </div>
          ) : null}

          <div className="flex gap-3">
            <button
              type="submit"
              disabled={saving}
              className="flex-1 rounded-xl bg-forest-900 px-4 py-2.5 text-sm font-semibold text-white hover:bg-forest-800 disabled:cursor-not-allowed disabled:opacity-60"
            >
              {saving ? 'Salvando...' : editing ? 'Salvar alterações' : 'Cadastrar perfil'}
            </button>
            {editing ? (
              <button
                type="button"
                onClick={() => setForm(EMPTY_USER)}
                className="rounded-xl border border-slate-200 px-4 py-2.5 text-sm font-semibold text-slate-700 hover:bg-slate-50"
              >
                Cancelar
              </button>
            ) : null}
          </div>
        </form>

        <section className="rounded-2xl border border-slate-200 bg-white p-6 shadow-soft" aria-label="Usuários cadastrados">
          <h2 className="text-lg font-bold text-slate-900">Usuários cadastrados</h2>
          {loading ? (
            <p className="mt-4 text-sm text-slate-500">Carregando...</p>
          ) : (
            <ul className="mt-4 divide-y divide-slate-100">
              {users.map((user) => (
                <li key={user.id} className="flex flex-wrap items-center gap-3 py-3" aria-label={user.fullName}>
                  <span className="grid h-10 w-10 shrink-0 place-items-center rounded-full bg-forest-900 text-sm font-bold text-white">
                    {initials(user.fullName)}
                  </span>
                  <div className="min-w-0 flex-1">
                    <p className="font-bold text-slate-900">{user.fullName}</p>
                    <p className="text-xs text-slate-500">@{user.username}</p>
                    <div className="mt-1.5 flex flex-wrap gap-1.5">
                      {MODULE_OPTIONS.filter((option) => user.modules.includes(option.value)).map((option) => (
                        <span key={option.value} className={CHIP}>{option.label}</span>
                      ))}
                      {user.storeAccess.map((store) => (
                        <span key={store} className={CHIP}>{storeLabel(store)}</span>
                      ))}
                      <span className={`${CHIP} inline-flex items-center gap-1`}>
                        <ShieldCheck size={12} aria-hidden /> {user.role === 'admin' ? 'Administrador' : 'Operador'}
                      </span>
                      <span
                        className={`rounded-full px-2 py-0.5 text-xs font-semibold ${
                          user.active ? 'bg-emerald-100 text-emerald-800' : 'bg-red-100 text-red-700'
                        }`}
                      >
                        {user.active ? 'Ativo' : 'Inativo'}
                      </span>
                    </div>
                  </div>
                  <button
                    type="button"
                    title="Editar"
                    aria-label="Editar"
                    onClick={() => setForm(formFor(user))}
                    className="rounded-lg border border-slate-200 p-2 text-slate-600 hover:bg-slate-50"
                  >
                    <Pencil size={16} />
                  </button>
                  <button
                    type="button"
                    onClick={() => void toggleActive(user)}
                    className="rounded-lg border border-slate-200 px-3 py-2 text-xs font-semibold text-slate-700 hover:bg-slate-50"
                  >
                    {user.active ? 'Desativar' : 'Ativar'}
                  </button>
                </li>
              ))}
            </ul>
          )}
        </section>
      </div>
    </div>
  );
}
