import { PagePlaceholder } from '../app/shell/PagePlaceholder';
import type { SettingsPageProps } from '../app/pageProps';

export function SettingsPage(_props: SettingsPageProps) {
  return <PagePlaceholder title="Configurações" />;
}
