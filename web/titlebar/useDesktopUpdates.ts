// The title bar's update logic: the check schedule, the install and the
// progress event. At most one host call of either kind runs at a time;
// triggers that arrive meanwhile are dropped, not queued.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { TarvoIpc } from '../bridge/desktop';
import {
  FIRST_CHECK_DELAY_MS,
  UPDATE_CHECK_INTERVAL_MS,
  UPDATE_PROGRESS_EVENT,
  UPDATE_RECHECK_AFTER_MS,
  rejectionText,
  updateProgressPercent,
  type UpdateInfo,
  type UpdateProgress,
} from './updateProgress';

export interface DesktopUpdates {
  installedVersion: string;
  update: UpdateInfo | null;
  checking: boolean;
  installing: boolean;
  verifying: boolean;
  percent: number | null;
  error: string;
  checkedOnce: boolean;
  check(): void;
  install(): void;
  setError(text: string): void;
}

export function useDesktopUpdates(ipc: TarvoIpc): DesktopUpdates {
  const [installedVersion, setInstalledVersion] = useState('');
  const [update, setUpdate] = useState<UpdateInfo | null>(null);
  const [checking, setChecking] = useState(false);
  const [installing, setInstalling] = useState(false);
  const [verifying, setVerifying] = useState(false);
  const [percent, setPercent] = useState<number | null>(null);
  const [error, setError] = useState('');
  const [checkedOnce, setCheckedOnce] = useState(false);
  const busy = useRef(false);
  const mounted = useRef(true);
  const lastCheckStart = useRef(0);
  const updateRef = useRef<UpdateInfo | null>(null);

  const check = useCallback(() => {
    if (busy.current) return;
    busy.current = true;
    lastCheckStart.current = Date.now();
    setChecking(true);
    ipc
      .invoke('check_desktop_update')
      .then(
        (answer) => {
          if (!mounted.current) return;
          const found = (answer as UpdateInfo | null) ?? null;
          updateRef.current = found;
          setUpdate(found);
          setError('');
          setCheckedOnce(true);
        },
        (reason: unknown) => {
          if (mounted.current) setError(rejectionText(reason));
        },
      )
      .finally(() => {
        busy.current = false;
        if (mounted.current) setChecking(false);
      });
  }, [ipc]);

  const install = useCallback(() => {
    if (!updateRef.current || busy.current) return;
    busy.current = true;
    setInstalling(true);
    setPercent(null);
    setError('');
    ipc
      .invoke('install_desktop_update')
      .catch((reason: unknown) => {
        if (!mounted.current) return;
        setError(rejectionText(reason));
        setVerifying(false);
      })
      .finally(() => {
        busy.current = false;
        if (mounted.current) setInstalling(false);
      });
  }, [ipc]);

  useEffect(() => {
    mounted.current = true;
    ipc.window.version().then(
      (version) => {
        if (mounted.current) setInstalledVersion(String(version));
      },
      () => {},
    );
    const first = setTimeout(check, FIRST_CHECK_DELAY_MS);
    const every = setInterval(check, UPDATE_CHECK_INTERVAL_MS);
    const recheck = () => {
      if (Date.now() - lastCheckStart.current >= UPDATE_RECHECK_AFTER_MS) check();
    };
    window.addEventListener('focus', recheck);
    window.addEventListener('online', recheck);
    let unlisten: (() => void) | null = null;
    let gone = false;
    ipc
      .listen(UPDATE_PROGRESS_EVENT, (payload) => {
        const progress = payload as UpdateProgress;
        if (!mounted.current) return;
        setPercent(updateProgressPercent(progress));
        if (progress.finished) setVerifying(true);
      })
      .then(
        (stop) => {
          if (gone) stop();
          else unlisten = stop;
        },
        () => {},
      );
    return () => {
      gone = true;
      mounted.current = false;
      clearTimeout(first);
      clearInterval(every);
      window.removeEventListener('focus', recheck);
      window.removeEventListener('online', recheck);
      try {
        unlisten?.();
      } catch {
        // A failed unlisten changes nothing for a title bar that is gone.
      }
    };
  }, [ipc, check]);

  return { installedVersion, update, checking, installing, verifying, percent, error, checkedOnce, check, install, setError };
}
