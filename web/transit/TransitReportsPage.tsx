import { PagePlaceholder } from '../app/shell/PagePlaceholder';
import type { TransitReportsPageProps } from '../app/pageProps';

export function TransitReportsPage(_props: TransitReportsPageProps) {
  return <PagePlaceholder title="Relatórios" />;
}
