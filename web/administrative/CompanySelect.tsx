import type { CompanyCnpjs } from '../shared/domain/records';
import { FormField } from '../shared/ui/FormField';
import { companyCnpjOf } from './documentText';
import { Hint } from './ui';

export function CompanySelect({ companies, companyCnpjs, value, onChange }: {
  companies: string[];
  companyCnpjs: CompanyCnpjs;
  value: string;
  onChange: (company: string) => void;
}) {
  return (
    <FormField label="Loja / empresa">
      <select value={value} onChange={(e) => onChange(e.target.value)}>
        <option value="">Selecione a loja</option>
        {companies.map((store) => {
          const cnpj = companyCnpjOf(companyCnpjs, store);
          return (
            <option key={store} value={store}>{cnpj ? `${store} - ${cnpj}` : store}</option>
          );
        })}
      </select>
      {companies.length === 0 ? <Hint>Cadastre a loja e o CNPJ em Configurações → Lojas e empresas.</Hint> : null}
    </FormField>
  );
}
