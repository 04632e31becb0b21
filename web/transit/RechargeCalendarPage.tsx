import { PagePlaceholder } from '../app/shell/PagePlaceholder';
import type { RechargeCalendarPageProps } from '../app/pageProps';

export function RechargeCalendarPage(_props: RechargeCalendarPageProps) {
  return <PagePlaceholder title="Calendário" />;
}
