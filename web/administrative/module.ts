// The administrative module as the frame shows it: texts, menu and its one
// page, which shows the document the menu entry names.
import { BadgeCheck, Banknote, FileText, HandCoins, ReceiptText, TriangleAlert } from 'lucide-react';
import { lazyPage } from '../shared/lazyPage';
import { pageEntry, type ModuleManifest } from '../shared/module';
import { EMPLOYEES_ENTRY } from '../shared/ui/menus';

const AdministrativeDocumentsPage = lazyPage(() => import('./AdministrativeDocumentsPage'), (m) => m.AdministrativeDocumentsPage);

export const administrativeModule: ModuleManifest = {
  id: 'administrative',
  card: {
    icon: FileText,
    title: 'Administrativo',
    text: 'Geração de recibos, advertências e documentos administrativos.',
    action: 'Entrar no administrativo',
  },
  title: 'Gestão Administrativa',
  caption: 'Gestão administrativa',
  menu: [
    EMPLOYEES_ENTRY,
    { name: 'Salário', icon: Banknote },
    { name: 'Adiantamento', icon: HandCoins },
    { name: 'Advertência', icon: TriangleAlert },
    { name: 'Recibo', icon: ReceiptText },
    { name: 'Frente de Caixa', icon: BadgeCheck },
  ],
  startPage: 'Salário',
  pages: [
    pageEntry({
      route: 'administrative',
      component: AdministrativeDocumentsPage,
      props: (f) => ({
        page: f.menuPage, employees: f.activeEmployees, companies: f.stores, companyCnpjs: f.companyCnpjs, financialEntries: f.financialEntries,
      }),
    }),
  ],
};
