// Users of the server: the users API, the form's defaults and its rules. The
// server decides who may call the API; the page only keeps the form sound.
import type { LucideIcon } from 'lucide-react';
import { CreditCard, DollarSign, FileText, Users } from 'lucide-react';
import { apiJson } from '../bridge/apiFetch.ts';
import { usesServer } from '../bridge/runMode.ts';
import { normalizeModules, normalizeStoreAccess, withAdminModules } from './session.ts';
import type { ModuleId, UserRole } from '../shared/domain/modules.ts';

export interface UserProfile {
  id: number;
  fullName: string;
  username: string;
  /** Only sent: a new user's password, or an edited user's new one; "" keeps the current one. */
  password: string;
  role: UserRole;
  active: boolean;
  modules: ModuleId[];
  storeAccess: string[];
}

/** Answer of GET "/api/users". */
export interface UserList {
  users: Array<Record<string, unknown>>;
}

export const ALL_STORES = '*';

export const EMPTY_USER: UserProfile = {
  id: 0,
  fullName: '',
  username: '',
  password: '',
  role: 'operator',
  active: true,
  modules: ['people'],
  storeAccess: [ALL_STORES],
};

export interface ModuleOption {
  value: ModuleId;
  label: string;
  description: string;
  icon: LucideIcon;
}

export const MODULE_OPTIONS: readonly ModuleOption[] = [
  { value: 'people', label: 'RH', description: 'Pessoas, ocorrências e relatórios', icon: Users },
  { value: 'finance', label: 'Financeiro', description: 'Folha, pagamentos e relatórios', icon: DollarSign },
  { value: 'transit', label: 'Cartões de passagem', description: 'Recargas, calendário e transporte', icon: CreditCard },
  { value: 'administrative', label: 'Administrativo', description: 'Recibos, advertências e documentos', icon: FileText },
];

export const NO_MODULE = 'Selecione pelo menos uma área para o usuário.';
export const NO_STORE = 'Selecione pelo menos uma loja para o usuário.';
export const SAVE_FAILED = 'Não foi possível salvar.';

/** A listed user as the page keeps it; unknown fields the server sent ride along. */
export function userFromServer(entry: Record<string, unknown>): UserProfile {
  return {
    ...(entry as unknown as UserProfile),
    modules: withAdminModules(entry.role, normalizeModules(entry.modules)),
    active: Boolean(entry.active),
    storeAccess: normalizeStoreAccess(entry.storeAccess),
  };
}

export async function listUsers(): Promise<UserProfile[]> {
  if (!usesServer()) return [];
  const list = await apiJson<UserList>('/api/users', { method: 'GET' });
  return list.users.map(userFromServer);
}

function sendUser(method: 'POST' | 'PUT', profile: UserProfile): Promise<unknown> {
  return apiJson('/api/users', {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(profile),
  });
}

export const createUser = (profile: UserProfile) => sendUser('POST', profile);
export const updateUser = (profile: UserProfile) => sendUser('PUT', profile);

export function toggleModule(modules: ModuleId[], module: ModuleId): ModuleId[] {
  return modules.includes(module) ? modules.filter((m) => m !== module) : [...modules, module];
}

/** "Todas as lojas" cannot be unticked directly; a store name replaces it. */
export function toggleStore(storeAccess: string[], store: string): string[] {
  if (store === ALL_STORES) return [ALL_STORES];
  const named = storeAccess.filter((s) => s !== ALL_STORES);
  return named.includes(store) ? named.filter((s) => s !== store) : [...named, store];
}

/** The refusal of a form that would give the user nothing to work with. */
export function formProblem(profile: UserProfile): string | null {
  if (profile.modules.length === 0) return NO_MODULE;
  if (profile.storeAccess.length === 0) return NO_STORE;
  return null;
}

/** The form for editing a listed user: the password stays empty. */
export function formFor(user: UserProfile): UserProfile {
  const { id, fullName, username, role, active, modules, storeAccess } = user;
  return { id, fullName, username, password: '', role, active, modules: [...modules], storeAccess: [...storeAccess] };
}

/** The listed record sent back with the other activation state. */
export function withActiveToggled(user: UserProfile): UserProfile {
  return { ...user, password: '', active: !user.active };
}

/** The first letters of the first two names. */
export function initials(fullName: string): string {
  return fullName
    .split(' ')
    .filter((part) => part !== '')
    .slice(0, 2)
    .map((part) => part[0].toUpperCase())
    .join('');
}

export function failureText(failure: unknown): string {
  return failure instanceof Error ? failure.message : SAVE_FAILED;
}
