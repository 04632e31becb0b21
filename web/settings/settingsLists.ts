// Changes of the lists kept on the settings page. Each returns the new value,
// or the same value when nothing changes.
import { type CompanyCnpjs } from '../shared/domain/records';
import { maskCnpj } from '../shared/domain/format';

export const SETTINGS_TABS = ['geral', 'lojas', 'desligados', 'financeiro', 'perfis'] as const;
export type SettingsTab = (typeof SETTINGS_TABS)[number];

export function readSettingsTab(text: string | null): SettingsTab {
  return (SETTINGS_TABS as readonly string[]).includes(text ?? '') ? (text as SettingsTab) : 'geral';
}

/** Appends a trimmed name unless it is empty or already listed (case counts). */
export function addName(list: string[], text: string): string[] {
  const name = text.trim();
  if (!name || list.includes(name)) return list;
  return [...list, name];
}

export function removeName(list: string[], name: string): string[] {
  return list.filter((n) => n !== name);
}

/** Adds a store with its CNPJ; a store already listed only gets the new CNPJ. */
export function addStore(stores: string[], cnpjs: CompanyCnpjs, text: string, cnpj: string): { stores: string[]; cnpjs: CompanyCnpjs } {
  const name = text.trim();
  if (!name) return { stores, cnpjs };
  return { stores: addName(stores, name), cnpjs: { ...cnpjs, [name]: cnpj } };
}

export function removeStore(stores: string[], cnpjs: CompanyCnpjs, name: string): { stores: string[]; cnpjs: CompanyCnpjs } {
  const { [name]: _gone, ...rest } = cnpjs;
  return { stores: removeName(stores, name), cnpjs: rest };
}

/** The answer of the CNPJ prompt: a cancelled prompt (null) changes nothing, an empty answer stores an empty CNPJ. */
export function editCnpj(cnpjs: CompanyCnpjs, store: string, answer: string | null): CompanyCnpjs {
  if (answer === null) return cnpjs;
  return { ...cnpjs, [store]: maskCnpj(answer) };
}
