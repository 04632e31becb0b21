import { PagePlaceholder } from '../app/shell/PagePlaceholder';
import type { RechargeHistoryPageProps } from '../app/pageProps';

export function RechargeHistoryPage(_props: RechargeHistoryPageProps) {
  return <PagePlaceholder title="Recargas" />;
}
