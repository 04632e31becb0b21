import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './styles.css';
import { App } from './app/App';
import { isDesktop } from './bridge/runMode';
import { DesktopTitleBar } from './titlebar/DesktopTitleBar';

const ipc = isDesktop() ? globalThis.__TARVO_IPC__ : undefined;
if (ipc) document.documentElement.classList.add('desktop-app');

createRoot(document.getElementById('root') as HTMLElement).render(
  <StrictMode>
    {ipc && <DesktopTitleBar ipc={ipc} />}
    <App />
  </StrictMode>,
);
