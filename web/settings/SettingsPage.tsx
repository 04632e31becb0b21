import { useState } from 'react';
import { DollarSign, Settings, Store, UserRound, Users, type LucideIcon } from 'lucide-react';
import { KEYS, readKey, writeKey } from '../data/storage';
import { FinancialRegistrationsPage } from '../finance/FinancialRegistrationsPage';
import { restoreInList } from '../people/employeeActions';
import { TerminatedEmployeesPage } from '../people/TerminatedEmployeesPage';
import { UsersPage } from '../session/UsersPage';
import { GeneralSettingsPanel } from './GeneralSettingsPanel';
import { readSettingsTab, type SettingsTab } from './settingsLists';
import { StoresCompaniesPanel } from './StoresCompaniesPanel';
import type { CompanyCnpjs, Employee, FinancialEntry } from '../shared/domain/records';
import type { IsoMonth } from '../shared/domain/dates';
import type { Setter } from '../shared/module';

export interface SettingsPageProps {
  positions: string[];
  setPositions: Setter<string[]>;
  unregisteredReasons: string[];
  setUnregisteredReasons: Setter<string[]>;
  stores: string[];
  setStores: Setter<string[]>;
  rows: Employee[];
  setRows: Setter<Employee[]>;
  financialEntries: FinancialEntry[];
  setFinancialEntries: Setter<FinancialEntry[]>;
  financialPeriod: IsoMonth;
  setFinancialPeriod: Setter<IsoMonth>;
  companyCnpjs: CompanyCnpjs;
  setCompanyCnpjs: Setter<CompanyCnpjs>;
}

const TABS: Array<{ id: SettingsTab; label: string; icon: LucideIcon }> = [
  { id: 'geral', label: 'Geral e funções', icon: Settings },
  { id: 'lojas', label: 'Lojas e empresas', icon: Store },
  { id: 'desligados', label: 'Desligados', icon: UserRound },
  { id: 'financeiro', label: 'Ocultados do financeiro', icon: DollarSign },
  { id: 'perfis', label: 'Perfis e usuários', icon: Users },
];

export function SettingsPage(props: SettingsPageProps) {
  const [tab, setTab] = useState<SettingsTab>(() => readSettingsTab(readKey(KEYS.settingsTab)));
  const choose = (id: SettingsTab) => {
    setTab(id);
    writeKey(KEYS.settingsTab, id);
  };
  const { rows, setRows, financialEntries } = props;
  const hiddenFromPayroll = () => {
    const ids = new Set(financialEntries.filter((e) => e.noPaymentsFrom).map((e) => e.employeeId));
    return rows.filter((e) => ids.has(e.id));
  };

  return (
    <div className="fade-in space-y-6">
      <div role="tablist" className="flex flex-wrap gap-1 rounded-2xl border border-slate-200 bg-white p-1.5 shadow-soft">
        {TABS.map(({ id, label, icon: Icon }) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={tab === id}
            onClick={() => choose(id)}
            className={`inline-flex items-center gap-2 rounded-xl border border-transparent px-4 py-2 text-sm font-semibold transition ${
              tab === id ? 'bg-forest-900 text-white' : 'text-slate-500 hover:bg-slate-100 hover:text-slate-700'
            }`}
          >
            <Icon size={16} /> {label}
          </button>
        ))}
      </div>
      {tab === 'geral' ? (
        <GeneralSettingsPanel
          positions={props.positions}
          setPositions={props.setPositions}
          unregisteredReasons={props.unregisteredReasons}
          setUnregisteredReasons={props.setUnregisteredReasons}
        />
      ) : tab === 'lojas' ? (
        <StoresCompaniesPanel stores={props.stores} setStores={props.setStores} companyCnpjs={props.companyCnpjs} setCompanyCnpjs={props.setCompanyCnpjs} />
      ) : tab === 'desligados' ? (
        <TerminatedEmployeesPage rows={rows} restore={(employee) => setRows(restoreInList(rows, employee))} />
      ) : tab === 'financeiro' ? (
        <FinancialRegistrationsPage
          employees={hiddenFromPayroll()}
          entries={financialEntries}
          setEntries={props.setFinancialEntries}
          period={props.financialPeriod}
          setPeriod={props.setFinancialPeriod}
          showHidden
        />
      ) : (
        <UsersPage stores={props.stores} />
      )}
    </div>
  );
}
