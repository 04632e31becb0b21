import { PagePlaceholder } from '../app/shell/PagePlaceholder';
import type { OccurrencesPageProps } from '../app/pageProps';

export function OccurrencesPage(_props: OccurrencesPageProps) {
  return <PagePlaceholder title="Ocorrências" />;
}
