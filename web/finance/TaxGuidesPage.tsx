import { PagePlaceholder } from '../app/shell/PagePlaceholder';
import type { TaxGuidesPageProps } from '../app/pageProps';

export function TaxGuidesPage(_props: TaxGuidesPageProps) {
  return <PagePlaceholder title="Impostos" />;
}
