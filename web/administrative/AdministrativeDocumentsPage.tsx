import { PagePlaceholder } from '../app/shell/PagePlaceholder';
import type { AdministrativeDocumentsPageProps } from '../app/pageProps';

export function AdministrativeDocumentsPage(_props: AdministrativeDocumentsPageProps) {
  return <PagePlaceholder title="Documentos administrativos" />;
}
