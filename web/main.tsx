import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './styles.css';
import { App } from './shell/App';
import { PageErrorBoundary } from './shell/PageErrorBoundary';
import { KEYS, removeKey } from './data/storage';
import { reloadPage } from './shared/reload';
import { isDesktop } from './bridge/runMode';
import { DesktopTitleBar } from './titlebar/DesktopTitleBar';

const ipc = isDesktop() ? globalThis.__TARVO_IPC__ : undefined;
if (ipc) document.documentElement.classList.add('desktop-app');

// Last line of defence for a failure outside the pages: back to the module picker.
function backToPicker() {
  removeKey(KEYS.currentModule);
  removeKey(KEYS.currentPage);
  reloadPage();
}

createRoot(document.getElementById('root') as HTMLElement).render(
  <StrictMode>
    {ipc && <DesktopTitleBar ipc={ipc} />}
    <PageErrorBoundary goBack={backToPicker} backLabel="Voltar ao menu principal" resetKey="app">
      <App />
    </PageErrorBoundary>
  </StrictMode>,
);
