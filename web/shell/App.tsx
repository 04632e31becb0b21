// The frame: who is signed in, where the user is, the header's filters and
// the data; each module's manifest adds its own state and dialogs. It shows
// the loading, sign-in and module-picker screens, or the module's page.
import { Fragment, Suspense, useCallback, useMemo } from 'react';
import { todayIso } from '../shared/domain/dates';
import { useAppData } from '../data/useAppData';
import { useReadableData } from '../data/useReadableData';
import { financeEmployeesOf, isStoreAccessible, passesHeaderFilters, rolesOf } from '../shared/domain/derived';
import { isTerminated } from '../shared/domain/termination';
import type { ModuleId } from '../shared/domain/modules';
import type { FrameStateInput, FrameValues, ModuleFrameState, ModuleValues } from '../shared/module';
import { reloadPage } from '../shared/reload';
import { usesServer } from '../bridge/runMode';
import type { SessionUser } from '../session/session';
import { SaveErrorBanner, StateLoadFailedScreen, SyncNotices } from '../data/sync/SyncBanners';
import { NOT_KEPT, StorageRefusedBanner, useDataNotKept } from '../data/StorageRefusedBanner';
import { LoadingScreen } from './LoadingScreen';
// In the first script: signing out with the server away must still find the sign-in screen.
import { LoginScreen } from '../session/LoginScreen';
import { PageErrorBoundary } from './PageErrorBoundary';
import { ModulePicker } from './ModulePicker';
import { Sidebar } from './Sidebar';
import { TopBar } from './TopBar';
import { ToastHost } from './ToastHost';
import { useModalScrollLock } from './useModalScrollLock';
import { useHeaderFilters } from './useHeaderFilters';
import { useNavigation, useTheme } from './useNavigation';
import { useSessionActions, useSessionProbe, useSessionState } from './useSession';
import * as Pages from './pages';

/** Every module's own state, in the module list's fixed order (the list never changes, so neither does the hooks' order). */
function useModuleStates(input: FrameStateInput): ModuleFrameState[] {
  return Pages.MODULES.map((manifest) => manifest.useFrameState?.(input)).filter((state): state is ModuleFrameState => Boolean(state));
}

export function App() {
  const server = usesServer();
  const session = useSessionState(server);
  const { authenticated, user } = session;
  const { dark, toggleTheme } = useTheme();
  const navigation = useNavigation();
  const { module, setModule, page, setPage, sidebarOpen, setSidebarOpen, leaveModule, changeModule } = navigation;
  const filters = useHeaderFilters();
  const { period, referenceDate, selectedStore, selectedRole } = filters;

  const { sync, ...data } = useReadableData(useAppData(server, authenticated ? user?.id ?? null : null));
  const { stateLoaded, flush } = sync;
  const notKept = useDataNotKept();

  useModalScrollLock();

  useSessionProbe(session, (answer: SessionUser) => {
    if (answer.storeAccess.length === 1 && answer.storeAccess[0] !== '*') filters.setSelectedStore(answer.storeAccess[0]);
    // The probe runs once at mount, before the user can navigate: module and page are the stored ones.
    if (answer.role === 'operator' && page === 'Configurações') setPage(module === 'finance' ? 'Dashboard' : 'Visão geral');
    if (module && !answer.modules.includes(module)) leaveModule();
  });
  const { signOut, signInAgain, onLogin } = useSessionActions(session, flush, navigation);

  // ---- derived lists ------------------------------------------------------
  const storeAccess = useMemo(() => user?.storeAccess ?? ['*'], [user]);
  const role = user?.role;
  const isAdmin = role === 'admin';
  const { employees, stores } = data;
  const accessibleEmployees = useMemo(() => employees.filter((e) => isStoreAccessible(storeAccess, e.store)), [employees, storeAccess]);
  const accessibleStores = useMemo(() => stores.filter((s) => isStoreAccessible(storeAccess, s)), [stores, storeAccess]);
  const roles = useMemo(() => rolesOf(accessibleEmployees), [accessibleEmployees]);
  const passesFilters = useCallback(
    (row: { store?: string; role?: string }) => passesHeaderFilters(row, selectedStore, selectedRole),
    [selectedStore, selectedRole],
  );
  const filteredEmployees = useMemo(() => accessibleEmployees.filter(passesFilters), [accessibleEmployees, passesFilters]);
  const today = todayIso();
  const activeEmployees = useMemo(() => filteredEmployees.filter((e) => !isTerminated(e, today)), [filteredEmployees, today]);
  const financeEmployees = useMemo(() => financeEmployeesOf(filteredEmployees, period), [filteredEmployees, period]);

  const moduleStates = useModuleStates({ ...data, module, isAdmin, stateLoaded, period, referenceDate, accessibleEmployees, passesFilters });
  const alertCount = moduleStates.reduce((sum, state) => sum + (state.alertCount ?? 0), 0);
  const closeDialogs = () => moduleStates.forEach((state) => state.closeDialogs());

  const selectModule = useCallback(
    (id: ModuleId) => {
      if (!user?.modules.includes(id)) return;
      setModule(id);
      setPage(Pages.moduleOf(id).startPage);
    },
    [user, setModule, setPage],
  );

  // ---- screens ------------------------------------------------------------
  if (!session.setupChecked || !session.sessionChecked) return <LoadingScreen />;
  if (!authenticated) {
    return <LoginScreen onLogin={onLogin} />;
  }
  if (server && !stateLoaded) {
    return sync.loadError || sync.sessionEnded ? (
      <StateLoadFailedScreen error={sync.loadError} sessionEnded={sync.sessionEnded} retry={sync.retryLoad} signInAgain={signInAgain} />
    ) : (
      <LoadingScreen />
    );
  }
  if (!module) {
    return <ModulePicker select={selectModule} onLogout={signOut} dark={dark} toggleTheme={toggleTheme} allowedModules={user?.modules ?? []} />;
  }

  const manifest = Pages.moduleOf(module);
  const entry = Pages.pageEntryOf(page, module, role);
  const frame: FrameValues = {
    page, menuPage: Pages.menuPageOf(module, page), role, storeAccess,
    adminOnly: <T,>(value: T): T | undefined => (isAdmin ? value : undefined),
    ...data,
    activeEmployees, filteredEmployees, financeEmployees, referenceDate, period, setPeriod: filters.choosePeriod,
    ...(Object.assign({}, ...moduleStates.map((state) => state.values)) as ModuleValues),
  };
  const PageComponent = entry.component;

  return (
    <div className="app-shell min-h-screen bg-[#f5f7f6]">
      <Sidebar
        open={sidebarOpen} close={() => setSidebarOpen(false)} page={page} setPage={setPage}
        menu={manifest.menu} caption={manifest.caption} rechargeAlertCount={alertCount} onChangeModule={changeModule} onLogout={signOut}
      />
      <div className="min-w-0 lg:pl-[246px]">
        <TopBar
          menu={() => setSidebarOpen(true)} page={page} module={module} title={manifest.title}
          referenceDate={referenceDate} setReferenceDate={filters.setReferenceDate} alertCount={alertCount}
          stores={accessibleStores} selectedStore={selectedStore} setSelectedStore={filters.setSelectedStore}
          roles={roles} selectedRole={selectedRole} setSelectedRole={filters.setSelectedRole}
          dark={dark} toggleTheme={toggleTheme}
        />
        {!server && notKept ? <StorageRefusedBanner text={NOT_KEPT} /> : null}
        {server && sync.journalError ? <StorageRefusedBanner text={sync.journalError} /> : null}
        {sync.saveError ? <SaveErrorBanner text={sync.saveError} sessionEnded={sync.sessionEnded} reload={reloadPage} signInAgain={signInAgain} /> : null}
        <SyncNotices notices={sync.notices} dismiss={sync.dismissNotice} />
        <main className="fade-in p-4 sm:p-6 xl:p-8" key={`${module}:${entry.route}`}>
          <PageErrorBoundary goBack={() => setPage(manifest.startPage)} resetKey={page}>
            <Suspense fallback={<PageLoading />}><PageComponent {...entry.props(frame)} /></Suspense>
          </PageErrorBoundary>
        </main>
      </div>
      {/* A failing dialog is contained like a page; "Fechar" closes it. */}
      <PageErrorBoundary goBack={closeDialogs} backLabel="Fechar" resetKey={moduleStates.map((state) => state.dialogKey).join(':')}><Suspense fallback={null}>
        {moduleStates.map((state, i) => <Fragment key={i}>{state.dialogs}</Fragment>)}
      </Suspense></PageErrorBoundary>
      <ToastHost />
    </div>
  );
}

function PageLoading() {
  return (
    <div className="grid place-items-center py-20" role="status" aria-label="Carregando página">
      <span className="initial-loading-spinner" />
    </div>
  );
}
