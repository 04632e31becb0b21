import { PagePlaceholder } from '../app/shell/PagePlaceholder';
import type { AttendanceBonusPageProps } from '../app/pageProps';

export function AttendanceBonusPage(_props: AttendanceBonusPageProps) {
  return <PagePlaceholder title="Bonificação" />;
}
