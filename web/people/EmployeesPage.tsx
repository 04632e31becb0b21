import { PagePlaceholder } from '../app/shell/PagePlaceholder';
import type { EmployeesPageProps } from '../app/pageProps';

export function EmployeesPage(_props: EmployeesPageProps) {
  return <PagePlaceholder title="Funcionários" />;
}
