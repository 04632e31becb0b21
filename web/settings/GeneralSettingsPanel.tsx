import { useState } from 'react';
import { TriangleAlert, UserRound } from 'lucide-react';
import { CREDIT_DELAYS } from '../shared/domain/records';
import { PageHeader } from '../shared/ui/PageHeader';
import { KEYS, readDefaultAdvance, writeKey } from '../data/storage';
import { NameListCard } from './NameListCard';
import { CARD, PRIMARY_BUTTON } from '../shared/ui/styles';

export interface GeneralSettingsPanelProps {
  positions: string[];
  setPositions: (list: string[]) => void;
  unregisteredReasons: string[];
  setUnregisteredReasons: (list: string[]) => void;
}

export function GeneralSettingsPanel({ positions, setPositions, unregisteredReasons, setUnregisteredReasons }: GeneralSettingsPanelProps) {
  const [advance, setAdvance] = useState(() => readDefaultAdvance());
  const save = () => {
    writeKey(KEYS.advance, String(advance));
    window.alert('Configurações salvas com sucesso.');
  };
  return (
    <div className="fade-in">
      <PageHeader title="Configurações" sub="Defina o comportamento padrão e os cargos disponíveis" />
      <div className="grid gap-6 lg:grid-cols-2">
        <section className={CARD}>
          <h2 className="text-lg font-bold text-slate-900">Antecedência padrão</h2>
          <p className="mt-1 text-sm text-slate-500">Quantidade de dias antes do crédito em que a recarga deve ser feita.</p>
          <div className="mt-4 flex flex-col gap-3 sm:flex-row">
            <select
              value={advance}
              aria-label="Antecedência padrão"
              onChange={(e) => setAdvance(Number(e.target.value))}
              className="rounded-xl border border-slate-200 bg-white px-3 py-2.5 text-sm outline-none focus:border-slate-400 sm:w-48"
            >
              {CREDIT_DELAYS.map((n) => <option key={n} value={n}>{n} dias</option>)}
            </select>
            <button type="button" onClick={save} className={PRIMARY_BUTTON}>
              Salvar configurações
            </button>
          </div>
        </section>
        <NameListCard
          title="Funções e cargos"
          text="Os cargos aparecem no cadastro dos funcionários."
          placeholder="Novo cargo"
          empty="Nenhum cargo cadastrado."
          icon={UserRound}
          list={positions}
          setList={setPositions}
        />
        <NameListCard
          title="Motivos para funcionário sem carteira"
          text="Cadastre os motivos disponíveis no cadastro do funcionário."
          placeholder="Novo motivo"
          empty="Nenhum motivo cadastrado."
          icon={TriangleAlert}
          list={unregisteredReasons}
          setList={setUnregisteredReasons}
        />
      </div>
    </div>
  );
}
