import { PagePlaceholder } from '../app/shell/PagePlaceholder';
import type { PeopleOverviewPageProps } from '../app/pageProps';

export function PeopleOverviewPage(_props: PeopleOverviewPageProps) {
  return <PagePlaceholder title="Visão geral" />;
}
