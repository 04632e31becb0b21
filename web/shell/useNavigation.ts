// Where the user is: the module and page (kept across reloads), the sidebar
// on narrow screens, and the light or dark theme.
import { useCallback, useEffect, useState } from 'react';
import { KEYS, readKey, removeKey, writeKey } from '../data/storage';
import { MODULE_IDS, type ModuleId } from '../shared/domain/modules';

function storedModule(): ModuleId | null {
  const value = readKey(KEYS.currentModule);
  return MODULE_IDS.includes(value as ModuleId) ? (value as ModuleId) : null;
}

export function useNavigation() {
  const [module, setModule] = useState<ModuleId | null>(storedModule);
  const [page, setPage] = useState(() => readKey(KEYS.currentPage) || 'Visão geral');
  const [sidebarOpen, setSidebarOpen] = useState(false);

  useEffect(() => {
    if (!module) return;
    writeKey(KEYS.currentModule, module);
    writeKey(KEYS.currentPage, page);
  }, [module, page]);

  /** Back to the module picker, forgetting the stored place. */
  const leaveModule = useCallback(() => {
    removeKey(KEYS.currentModule);
    removeKey(KEYS.currentPage);
    setModule(null);
  }, []);
  const changeModule = useCallback(() => {
    leaveModule();
    setSidebarOpen(false);
    setPage('Visão geral');
  }, [leaveModule]);

  return { module, setModule, page, setPage, sidebarOpen, setSidebarOpen, leaveModule, changeModule };
}

export function useTheme() {
  const [dark, setDark] = useState(() => readKey(KEYS.theme) === 'dark');
  useEffect(() => {
    document.documentElement.classList.toggle('dark', dark);
    writeKey(KEYS.theme, dark ? 'dark' : 'light');
  }, [dark]);
  const toggleTheme = useCallback(() => setDark((d) => !d), []);
  return { dark, toggleTheme };
}
