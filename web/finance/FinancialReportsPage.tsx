import { PagePlaceholder } from '../app/shell/PagePlaceholder';
import type { FinancialReportsPageProps } from '../app/pageProps';

export function FinancialReportsPage(_props: FinancialReportsPageProps) {
  return <PagePlaceholder title="Relatórios financeiros" />;
}
