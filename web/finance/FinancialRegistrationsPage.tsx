import { PagePlaceholder } from '../app/shell/PagePlaceholder';
import type { FinancialRegistrationsPageProps } from '../app/pageProps';

export function FinancialRegistrationsPage(_props: FinancialRegistrationsPageProps) {
  return <PagePlaceholder title="Cadastros financeiros" />;
}
