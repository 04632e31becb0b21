import { PagePlaceholder } from '../app/shell/PagePlaceholder';

export function UsersPage(_props: { stores: string[] }) {
  return <PagePlaceholder title="Perfis e usuários" />;
}
