import { PagePlaceholder } from '../app/shell/PagePlaceholder';
import type { HrReportsPageProps } from '../app/pageProps';

export function HrReportsPage(_props: HrReportsPageProps) {
  return <PagePlaceholder title="Relatórios" />;
}
