import { PagePlaceholder } from '../app/shell/PagePlaceholder';
import type { FinanceDashboardPageProps } from '../app/pageProps';

export function FinanceDashboardPage(_props: FinanceDashboardPageProps) {
  return <PagePlaceholder title="Dashboard" />;
}
