import { useState, type FormEvent } from 'react';
import { Store } from 'lucide-react';
import { type CompanyCnpjs } from '../shared/domain/records';
import { maskCnpj } from '../shared/domain/format';
import { PageHeader } from '../shared/ui/PageHeader';
import { addStore, editCnpj, removeStore } from './settingsLists';
import { PRIMARY_BUTTON } from '../shared/ui/styles';

export interface StoresCompaniesPanelProps {
  stores: string[];
  setStores: (list: string[]) => void;
  companyCnpjs: CompanyCnpjs;
  setCompanyCnpjs: (value: CompanyCnpjs) => void;
}

export function StoresCompaniesPanel({ stores, setStores, companyCnpjs, setCompanyCnpjs }: StoresCompaniesPanelProps) {
  const [name, setName] = useState('');
  const [cnpj, setCnpj] = useState('');

  const apply = (next: { stores: string[]; cnpjs: CompanyCnpjs }) => {
    if (next.stores !== stores) setStores(next.stores);
    if (next.cnpjs !== companyCnpjs) setCompanyCnpjs(next.cnpjs);
  };
  const submit = (event: FormEvent) => {
    event.preventDefault();
    apply(addStore(stores, companyCnpjs, name, cnpj));
    setName('');
    setCnpj('');
  };
  const edit = (store: string) => {
    const next = editCnpj(companyCnpjs, store, window.prompt(`CNPJ de ${store}`, companyCnpjs[store] ?? ''));
    if (next !== companyCnpjs) setCompanyCnpjs(next);
  };

  return (
    <div className="fade-in">
      <PageHeader title="Lojas e empresas" sub="Gerencie cada unidade e seu CNPJ em um único cadastro" />
      <form onSubmit={submit} className="mb-6 flex max-w-3xl flex-col gap-3 sm:flex-row">
        <input
          value={name}
          placeholder="Nome da nova loja"
          aria-label="Nome da nova loja"
          onChange={(e) => setName(e.target.value)}
          className="min-w-0 flex-1 rounded-xl border border-slate-200 bg-white px-3 py-2.5 text-sm outline-none focus:border-slate-400"
        />
        <input
          required
          value={cnpj}
          inputMode="numeric"
          placeholder="00.000.000/0000-00"
          aria-label="CNPJ da nova loja"
          onChange={(e) => setCnpj(maskCnpj(e.target.value))}
          className="rounded-xl border border-slate-200 bg-white px-3 py-2.5 text-sm outline-none focus:border-slate-400 sm:w-[230px]"
        />
        <button type="submit" className={PRIMARY_BUTTON}>Adicionar</button>
      </form>
      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-3">
        {stores.map((store) => (
          <div key={store} className="flex items-start gap-3 rounded-2xl border border-slate-200 bg-white p-4 shadow-soft">
            <span className="grid h-10 w-10 shrink-0 place-items-center rounded-xl bg-forest-100 text-forest-800">
              <Store size={18} />
            </span>
            <div className="min-w-0 flex-1">
              <p className="truncate font-bold text-slate-900" title={store}>{store}</p>
              <p className="text-sm text-slate-500">CNPJ: {companyCnpjs[store] || 'não informado'}</p>
              <div className="mt-2 flex gap-4 text-sm font-semibold">
                <button type="button" onClick={() => edit(store)} className="text-slate-700 hover:underline">Editar</button>
                <button type="button" onClick={() => apply(removeStore(stores, companyCnpjs, store))} className="text-red-600 hover:underline dark:text-red-300">Excluir</button>
              </div>
            </div>
          </div>
        ))}
      </div>
    </div>
  );
}
