// Who is signed in. Server mode asks the server at start (whether it needs
// its first administrator, and whose session this is); local mode has the
// built-in administrator. Signing out, in this tab or another, ends it.
import { useCallback, useEffect, useState } from 'react';
import { KEYS, readKey, writeKey } from '../data/storage';
import { LOCAL_ADMIN, fetchNeedsSetup, fetchSessionUser, logout, onSignOutElsewhere, type SessionUser } from '../session/session';
import { reloadPage } from '../shared/reload';

const UNSAVED_ON_SIGN_OUT =
  'Algumas alterações ainda não chegaram ao servidor. Elas continuam guardadas neste computador e serão enviadas no próximo acesso. Sair mesmo assim?';

export function useSessionState(server: boolean) {
  const [setupChecked, setSetupChecked] = useState(!server);
  const [sessionChecked, setSessionChecked] = useState(!server);
  const [authenticated, setAuthenticated] = useState(() => (server ? false : readKey(KEYS.session) !== '0'));
  const [user, setUser] = useState<SessionUser | null>(() => (server ? null : LOCAL_ADMIN));
  return { server, setupChecked, setSetupChecked, sessionChecked, setSessionChecked, authenticated, setAuthenticated, user, setUser };
}

type SessionState = ReturnType<typeof useSessionState>;

/** Server mode: the start-up probes. `signedIn` runs once with the session's user. */
export function useSessionProbe(session: SessionState, signedIn: (user: SessionUser) => void) {
  const { server, setSetupChecked, setSessionChecked, setAuthenticated, setUser } = session;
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
        if (answer) signedIn(answer);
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
    // The probe runs once at mount.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [server]);
}

interface Navigation {
  /** Back to the module picker, forgetting the stored place. */
  leaveModule: () => void;
  setModule: (module: null) => void;
  setSidebarOpen: (open: boolean) => void;
}

/** Signing out, in this tab or another, and signing in again. */
export function useSessionActions(session: SessionState, flush: () => Promise<boolean>, navigation: Navigation) {
  const { server, setAuthenticated, setUser } = session;
  const { leaveModule, setModule, setSidebarOpen } = navigation;
  const signOut = useCallback(() => {
    const end = () => {
      logout().catch(() => undefined);
      writeKey(KEYS.session, '0');
      leaveModule();
      setAuthenticated(false);
      setUser(null);
      setSidebarOpen(false);
    };
    if (!server) return end();
    // What is still on its way goes out before the session ends.
    void flush().then((saved) => {
      if (saved || window.confirm(UNSAVED_ON_SIGN_OUT)) end();
    });
  }, [server, flush, leaveModule, setSidebarOpen, setAuthenticated, setUser]);
  // A sign-out in another tab signs this one out too: the session is ending for the whole browser.
  useEffect(() => {
    if (!server) return;
    return onSignOutElsewhere(() => {
      setAuthenticated(false);
      setUser(null);
      setModule(null);
    });
  }, [server, setAuthenticated, setUser, setModule]);
  // The session ended under the user: sign in again and come back to the same place.
  const signInAgain = useCallback(() => {
    setAuthenticated(false);
    setUser(null);
  }, [setAuthenticated, setUser]);
  const onLogin = useCallback(() => {
    if (server) {
      reloadPage();
      return;
    }
    // Signing in again in local mode brings the built-in administrator back.
    setUser(LOCAL_ADMIN);
    setAuthenticated(true);
    setModule(null);
  }, [server, setModule, setAuthenticated, setUser]);
  return { signOut, signInAgain, onLogin };
}
