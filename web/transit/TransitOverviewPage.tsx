import { PagePlaceholder } from '../app/shell/PagePlaceholder';
import type { TransitOverviewPageProps } from '../app/pageProps';

export function TransitOverviewPage(_props: TransitOverviewPageProps) {
  return <PagePlaceholder title="Visão geral" />;
}
