import { Suspense, useCallback, useEffect, useMemo, useState } from 'react';
import { currentMonth, isValidIsoDate, isValidMonth, todayIso, type IsoDate, type IsoMonth } from '../shared/domain/dates';
import type { Employee, PlannedRecharge, RechargeEvent } from '../shared/domain/records';
import { KEYS, readKey, removeKey, writeKey } from '../data/storage';
import { useAppData } from '../data/useAppData';
import { useReadableData } from '../data/useReadableData';
import { unreadableNotice } from '../shared/domain/readState';
import { ALL, financeEmployeesOf, isStoreAccessible, passesHeaderFilters, referenceDateOf, rolesOf } from '../shared/domain/derived';
import { LoadingScreen } from './LoadingScreen';
import { PageErrorBoundary } from './PageErrorBoundary';
import { reloadPage } from '../shared/reload';
import { ModulePicker } from './ModulePicker';
import { Sidebar } from './Sidebar';
import { TopBar } from './TopBar';
import { ToastHost } from './ToastHost';
import { useModalScrollLock } from './useModalScrollLock';
import * as Pages from './pages';
import type { FrameValues } from '../shared/module';
import type { RechargeRecord } from '../transit/planning';
import { usesServer } from '../bridge/runMode';
import { LOCAL_ADMIN, fetchNeedsSetup, fetchSessionUser, logout, onSignOutElsewhere, type SessionUser } from '../session/session';
import { MODULE_IDS, type ModuleId } from '../shared/domain/modules';
import { isTerminated } from '../shared/domain/termination';
import { dismissInList, saveEmployeeInList, toggleCriticalInList } from '../people/employeeActions';
import { recordSettlement } from '../people/settlement';
import { useGenderCompletion } from '../people/useGenderCompletion';
import { SaveErrorBanner, StateLoadFailedScreen, SyncNotices } from '../data/sync/SyncBanners';
import { planMonthRecharges, recordRecharge, rowForEventEdit } from '../transit/planning';
import { rechargeAlertCount } from '../transit/status';

const UNSAVED_ON_SIGN_OUT =
  'Algumas alterações ainda não chegaram ao servidor. Elas continuam guardadas neste computador e serão enviadas no próximo acesso. Sair mesmo assim?';

function storedModule(): ModuleId | null {
  const value = readKey(KEYS.currentModule);
  return MODULE_IDS.includes(value as ModuleId) ? (value as ModuleId) : null;
}

export function App() {
  const server = usesServer();
  const [setupChecked, setSetupChecked] = useState(!server);
  const [sessionChecked, setSessionChecked] = useState(!server);
  const [authenticated, setAuthenticated] = useState(() => (server ? false : readKey(KEYS.session) !== '0'));
  const [user, setUser] = useState<SessionUser | null>(() => (server ? null : LOCAL_ADMIN));
  const [dark, setDark] = useState(() => readKey(KEYS.theme) === 'dark');
  const [module, setModule] = useState<ModuleId | null>(storedModule);
  const [page, setPage] = useState(() => readKey(KEYS.currentPage) || 'Visão geral');
  const [sidebarOpen, setSidebarOpen] = useState(false);
  const [formOpen, setFormOpen] = useState(false);
  const [editingEmployee, setEditingEmployee] = useState<Employee | null>(null);
  const [rechargeRecord, setRechargeRecord] = useState<RechargeRecord | null>(null);
  const [manualRecharge, setManualRecharge] = useState(false);
  const [period, setPeriod] = useState<IsoMonth>(() => currentMonth());
  const [day, setDay] = useState(() => Number(todayIso().slice(8, 10)));
  const [selectedStore, setSelectedStore] = useState(ALL);
  const [selectedRole, setSelectedRole] = useState(ALL);

  const { sync, unreadableCount, ...data } = useReadableData(useAppData(server, authenticated));
  const { employees, setEmployees, events, setEvents, stores, positions, unregisteredReasons, financialEntries, setFinancialEntries } = data;
  const [unreadableSeen, setUnreadableSeen] = useState(false);
  const { stateLoaded, flush } = sync;

  useModalScrollLock();

  useEffect(() => {
    document.documentElement.classList.toggle('dark', dark);
    writeKey(KEYS.theme, dark ? 'dark' : 'light');
  }, [dark]);

  useEffect(() => {
    if (!module) return;
    writeKey(KEYS.currentModule, module);
    writeKey(KEYS.currentPage, page);
  }, [module, page]);

  // ---- start-up probes (server mode) -------------------------------------
  useEffect(() => {
    if (!server) return;
    let alive = true;
    fetchNeedsSetup()
      .catch(() => undefined)
      .finally(() => alive && setSetupChecked(true));
    fetchSessionUser().then(
      (answer) => {
        if (!alive) return;
        setUser(answer);
        setAuthenticated(Boolean(answer));
        if (answer) {
          if (answer.storeAccess.length === 1 && answer.storeAccess[0] !== '*') setSelectedStore(answer.storeAccess[0]);
          // The probe runs once at mount, before the user can navigate: module and page are the stored ones.
          if (answer.role === 'operator' && page === 'Configurações') setPage(module === 'finance' ? 'Dashboard' : 'Visão geral');
          if (module && !answer.modules.includes(module)) {
            removeKey(KEYS.currentModule);
            removeKey(KEYS.currentPage);
            setModule(null);
          }
        }
        setSessionChecked(true);
      },
      () => {
        if (!alive) return;
        setUser(null);
        setAuthenticated(false);
        setSessionChecked(true);
      },
    );
    return () => {
      alive = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [server]);

  // ---- derived lists ------------------------------------------------------
  const storeAccess = user?.storeAccess ?? ['*'];
  const role = user?.role;
  const isAdmin = role === 'admin';
  const referenceDate = referenceDateOf(period, day);
  const accessibleEmployees = useMemo(() => employees.filter((e) => isStoreAccessible(storeAccess, e.store)), [employees, storeAccess]);
  const accessibleStores = useMemo(() => stores.filter((s) => isStoreAccessible(storeAccess, s)), [stores, storeAccess]);
  const roles = useMemo(() => rolesOf(accessibleEmployees), [accessibleEmployees]);
  const filteredEmployees = useMemo(
    () => accessibleEmployees.filter((e) => passesHeaderFilters(e, selectedStore, selectedRole)),
    [accessibleEmployees, selectedStore, selectedRole],
  );
  const today = todayIso();
  const activeEmployees = useMemo(() => filteredEmployees.filter((e) => !isTerminated(e, today)), [filteredEmployees, today]);
  const financeEmployees = useMemo(() => financeEmployeesOf(filteredEmployees, period), [filteredEmployees, period]);
  // Only the transit module shows the plan; other modules skip its cost on every change.
  const monthPlan = useMemo(
    () => (module === 'transit' ? planMonthRecharges(accessibleEmployees, events, period, referenceDate) : []),
    [module, accessibleEmployees, events, period, referenceDate],
  );
  const planned = useMemo(
    () => monthPlan.filter((row) => passesHeaderFilters(row, selectedStore, selectedRole)),
    [monthPlan, selectedStore, selectedRole],
  );
  const alertCount = useMemo(() => rechargeAlertCount(planned), [planned]);

  useGenderCompletion({ employees, setEmployees, stateLoaded, isAdmin });

  // ---- callbacks ----------------------------------------------------------
  const openNewEmployeeForm = useCallback(() => {
    setEditingEmployee(null);
    setFormOpen(true);
  }, []);
  const openEmployeeEditor = useCallback(
    (record: Employee) => {
      setEditingEmployee(employees.find((e) => e.id === record.id) ?? record);
      setFormOpen(true);
    },
    [employees],
  );
  const closeForm = useCallback(() => {
    setFormOpen(false);
    setEditingEmployee(null);
  }, []);
  const saveEmployee = useCallback(
    (record: Employee) => setEmployees((list) => saveEmployeeInList(list, record, editingEmployee)),
    [editingEmployee],
  );
  const toggleCritical = useCallback((employee: Employee) => setEmployees((list) => toggleCriticalInList(list, employee)), []);
  const dismiss = useCallback(
    (employee: Employee, terminationDate: IsoDate, withNotice: boolean, noticeStart: IsoDate, noticeEnd: IsoDate) =>
      setEmployees((list) => dismissInList(list, employee, terminationDate, withNotice, noticeStart, noticeEnd, new Date())),
    [],
  );
  const onSettlementChange = useCallback(
    (employeeId: number, paidAt: IsoDate) => {
      const next = recordSettlement(employees, financialEntries, employeeId, paidAt, new Date());
      setEmployees(next.employees);
      setFinancialEntries(next.entries);
    },
    [employees, financialEntries],
  );
  const onMark = useCallback((row: PlannedRecharge) => {
    setManualRecharge(false);
    setRechargeRecord(row);
  }, []);
  const onManual = useCallback((employee: Employee) => {
    setManualRecharge(true);
    setRechargeRecord(employee);
  }, []);
  const onEditEvent = useCallback((employee: Employee, event: RechargeEvent) => {
    setManualRecharge(true);
    setRechargeRecord(rowForEventEdit(employee, event));
  }, []);
  const onDeleteEvent = useCallback((event: RechargeEvent) => {
    if (!window.confirm('Cancelar esta recarga do histórico?')) return;
    setEvents((list) => list.filter((e) => e.id !== event.id));
  }, []);
  const closeRechargeDialog = useCallback(() => {
    setRechargeRecord(null);
    setManualRecharge(false);
  }, []);
  const confirmRecharge = useCallback(
    (completedDate: IsoDate, chargedDays: number, total: number) => {
      if (rechargeRecord) setEvents((list) => recordRecharge(list, rechargeRecord, completedDate, chargedDays, total));
      setRechargeRecord(null);
      setManualRecharge(false);
    },
    [rechargeRecord],
  );

  const closeDialogs = useCallback(() => {
    closeForm();
    closeRechargeDialog();
  }, [closeForm, closeRechargeDialog]);

  const toggleTheme = useCallback(() => setDark((d) => !d), []);
  const selectModule = useCallback(
    (id: ModuleId) => {
      if (!user?.modules.includes(id)) return;
      setModule(id);
      setPage(Pages.moduleOf(id).startPage);
    },
    [user],
  );
  const changeModule = useCallback(() => {
    removeKey(KEYS.currentModule);
    removeKey(KEYS.currentPage);
    setModule(null);
    setSidebarOpen(false);
    setPage('Visão geral');
  }, []);
  const signOut = useCallback(() => {
    const leave = () => {
      logout().catch(() => undefined);
      writeKey(KEYS.session, '0');
      removeKey(KEYS.currentModule);
      removeKey(KEYS.currentPage);
      setAuthenticated(false);
      setUser(null);
      setModule(null);
      setSidebarOpen(false);
    };
    if (!server) return leave();
    // What is still on its way goes out before the session ends.
    void flush().then((saved) => {
      if (saved || window.confirm(UNSAVED_ON_SIGN_OUT)) leave();
    });
  }, [server, flush]);
  // A sign-out in another tab signs this one out too: the session is ending for the whole browser.
  useEffect(() => {
    if (!server) return;
    return onSignOutElsewhere(() => {
      setAuthenticated(false);
      setUser(null);
      setModule(null);
    });
  }, [server]);
  // The session ended under the user: sign in again and come back to the same place.
  const signInAgain = useCallback(() => {
    setAuthenticated(false);
    setUser(null);
  }, []);
  const onLogin = useCallback(() => {
    if (server) {
      reloadPage();
      return;
    }
    // Signing in again in local mode brings the built-in administrator back.
    setUser(LOCAL_ADMIN);
    setAuthenticated(true);
    setModule(null);
  }, [server]);
  // A date field passes through values such as year "20255" while it is typed: only a real day or month is taken.
  const setReferenceDate = useCallback((text: string) => {
    if (!isValidIsoDate(text)) return;
    setPeriod(text.slice(0, 7));
    setDay(Number(text.slice(8, 10)));
  }, []);
  const choosePeriod = useCallback((month: string) => {
    if (isValidMonth(month)) setPeriod(month);
  }, []);

  // ---- screens ------------------------------------------------------------
  if (!setupChecked || !sessionChecked) return <LoadingScreen />;
  if (!authenticated) {
    return (
      <Suspense fallback={<LoadingScreen />}>
        <Pages.LoginScreen onLogin={onLogin} />
      </Suspense>
    );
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
    activeEmployees, filteredEmployees, financeEmployees, planned, referenceDate, period, setPeriod: choosePeriod,
    openNewEmployeeForm, openEmployeeEditor, toggleCritical, dismiss, onSettlementChange,
    onMark, onManual, onEditEvent, onDeleteEvent,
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
          referenceDate={referenceDate} setReferenceDate={setReferenceDate} alertCount={alertCount}
          stores={accessibleStores} selectedStore={selectedStore} setSelectedStore={setSelectedStore}
          roles={roles} selectedRole={selectedRole} setSelectedRole={setSelectedRole}
          dark={dark} toggleTheme={toggleTheme}
        />
        {sync.saveError ? <SaveErrorBanner text={sync.saveError} sessionEnded={sync.sessionEnded} reload={reloadPage} signInAgain={signInAgain} /> : null}
        <SyncNotices notices={sync.notices} dismiss={sync.dismissNotice} />
        {isAdmin && unreadableCount > 0 && !unreadableSeen ? <SyncNotices notices={[{ id: 0, text: unreadableNotice(unreadableCount) }]} dismiss={() => setUnreadableSeen(true)} /> : null}
        <main className="fade-in p-4 sm:p-6 xl:p-8" key={`${module}:${entry.route}`}>
          <PageErrorBoundary goBack={() => setPage(manifest.startPage)} resetKey={page}>
            <Suspense fallback={<PageLoading />}><PageComponent {...entry.props(frame)} /></Suspense>
          </PageErrorBoundary>
        </main>
      </div>
      {/* A failing dialog is contained like a page; "Fechar" closes it. */}
      <PageErrorBoundary goBack={closeDialogs} backLabel="Fechar" resetKey={`${formOpen}:${rechargeRecord !== null}`}><Suspense fallback={null}>
        {formOpen ? (
          <Pages.EmployeeFormModal
            close={closeForm} add={saveEmployee} stores={stores} positions={positions}
            unregisteredReasons={unregisteredReasons} initial={editingEmployee} rows={employees}
          />
        ) : null}
        {rechargeRecord ? (
          manualRecharge ? (
            <Pages.RechargeEditDialog record={rechargeRecord} close={closeRechargeDialog} confirm={confirmRecharge} />
          ) : (
            <Pages.RechargeConfirmDialog record={rechargeRecord} close={closeRechargeDialog} confirm={confirmRecharge} />
          )
        ) : null}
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
