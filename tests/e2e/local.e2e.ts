// Local mode: the built site on 127.0.0.1, no server, the built-in administrator.
import { describe, expect, it } from 'vitest';
import { useApp } from './harness.ts';

const PICKER_HEADING = 'O que você deseja acessar?';

const app = useApp('local', { resetDouble: true });

const sidebar = () => app.page.getByRole('complementary', { name: 'Menu lateral' });
const moduleCards = () => app.page.getByTestId('module-grid').getByRole('heading', { level: 3 });
const currentEntry = () => sidebar().locator('[aria-current="page"]');

async function openPicker() {
  await app.page.goto(`${app.site.url}/`);
  await app.page.getByRole('heading', { name: PICKER_HEADING }).waitFor();
}

describe('local mode', () => {
  it('opens on the module picker with the four modules, and sends no API request', async () => {
    await openPicker();
    expect(await moduleCards().allTextContents()).toEqual([
      'Gestão de Pessoas',
      'Gestão de Cartões de Passagem',
      'Gestão Financeira',
      'Administrativo',
    ]);
    expect(app.site.double.control.log().filter((r) => r.path.startsWith('/api/'))).toEqual([]);
  });

  it('goes into a module and its pages, resumes the stored place after a reload, and goes back', async () => {
    await openPicker();
    await app.page.getByRole('button', { name: /Gestão de Pessoas/ }).click();
    await expect.poll(() => currentEntry().textContent()).toBe('Visão geral');

    await sidebar().getByRole('button', { name: 'Ocorrências' }).click();
    await expect.poll(() => currentEntry().textContent()).toBe('Ocorrências');

    await app.page.reload();
    await expect.poll(() => currentEntry().textContent()).toBe('Ocorrências');
    expect(await app.page.evaluate(() => [localStorage.getItem('tarvo_current_module'), localStorage.getItem('tarvo_current_page')]))
      .toEqual(['people', 'Ocorrências']);

    await sidebar().getByRole('button', { name: 'Trocar de módulo' }).click();
    await app.page.getByRole('heading', { name: PICKER_HEADING }).waitFor();
    await app.page.reload();
    await app.page.getByRole('heading', { name: PICKER_HEADING }).waitFor();

    await app.page.getByRole('button', { name: /Gestão Financeira/ }).click();
    await expect.poll(() => currentEntry().textContent()).toBe('Dashboard');
  });

  it('signs out to the sign-in screen, stays signed out after a reload, and signs in again', async () => {
    await openPicker();
    await app.page.getByRole('button', { name: /Gestão de Cartões de Passagem/ }).click();
    await sidebar().getByRole('button', { name: /Administrador/ }).click();
    await app.page.getByRole('button', { name: 'Sair do sistema' }).click();
    await app.page.getByRole('heading', { name: 'Acesse sua conta' }).waitFor();

    await app.page.reload();
    await app.page.getByRole('heading', { name: 'Acesse sua conta' }).waitFor();
    expect(await app.page.getByRole('checkbox').count()).toBe(0);

    await app.page.getByLabel('Usuário').fill('qualquer');
    await app.page.getByLabel('Senha').fill('x');
    await app.page.getByRole('button', { name: 'Entrar' }).click();
    await app.page.getByRole('heading', { name: PICKER_HEADING }).waitFor();
    // Signing in again brings the built-in administrator back with all modules.
    expect(await moduleCards().count()).toBe(4);
    expect(await app.page.evaluate(() => localStorage.getItem('fendral_session'))).toBe('1');
    expect(app.site.double.control.log().filter((r) => r.path.startsWith('/api/'))).toEqual([]);
  });
});

// In local mode the browser is the only place the data live: while it refuses
// to keep them, the user is told for as long as it lasts.
const NOT_KEPT =
  'As alterações não estão sendo guardadas: este navegador não permite gravar os dados (armazenamento cheio ou bloqueado). O que for lançado agora se perde ao fechar ou recarregar a página.';

/**
 * Makes this tab's localStorage refuse while the tab's session flag
 * "refuse" is set (it starts set): 'access' throws at `window.localStorage`
 * itself, as a browser that blocks site data does; 'write' throws at every
 * setItem. The flag lives in sessionStorage, which is never refused, so it
 * outlasts a reload.
 */
function refuseStorage(how: string) {
  if (sessionStorage.getItem('refuse') === null) sessionStorage.setItem('refuse', '1');
  const refusing = () => sessionStorage.getItem('refuse') === '1';
  const insecure = () => new DOMException('The operation is insecure.', 'SecurityError');
  const own = Object.getOwnPropertyDescriptor(window, 'localStorage') ?? Object.getOwnPropertyDescriptor(Window.prototype, 'localStorage');
  const real = own!.get!.call(window) as Storage;
  if (how === 'access') {
    Object.defineProperty(window, 'localStorage', {
      configurable: true,
      get() {
        if (refusing()) throw insecure();
        return real;
      },
    });
    return;
  }
  const setItem = Storage.prototype.setItem;
  Storage.prototype.setItem = function (this: Storage, key: string, value: string) {
    if (this === real && refusing()) throw insecure();
    return setItem.call(this, key, value);
  };
}

/** Fills the origin's storage to the last character it takes. */
async function fillStorage() {
  await app.page.evaluate(() => {
    let filler = '';
    for (let chunk = 1 << 22; chunk >= 1; chunk >>= 1) {
      for (;;) {
        try {
          localStorage.setItem('filler', filler + 'x'.repeat(chunk));
          filler += 'x'.repeat(chunk);
        } catch {
          break;
        }
      }
    }
  });
}

/** How storage refuses, whether from the page's start or once the page is open, and how it takes writes again. */
const refusals: { name: string; fromStart: boolean; refuse: () => Promise<unknown>; allow: () => Promise<unknown> }[] = [
  {
    name: 'site data blocked (SecurityError at localStorage)',
    fromStart: true,
    refuse: () => app.page.addInitScript(refuseStorage, 'access'),
    allow: () => app.page.evaluate(() => sessionStorage.setItem('refuse', '0')),
  },
  {
    name: 'every write refused with a SecurityError',
    fromStart: true,
    refuse: () => app.page.addInitScript(refuseStorage, 'write'),
    allow: () => app.page.evaluate(() => sessionStorage.setItem('refuse', '0')),
  },
  {
    name: 'the quota reached',
    fromStart: false,
    refuse: fillStorage,
    allow: () => app.page.evaluate(() => localStorage.removeItem('filler')),
  },
];

describe('local mode with browser storage refusing writes', () => {
  it.each(refusals)('$name: the application starts, a banner stays while edits are not kept, and goes once a write succeeds', async ({ fromStart, refuse, allow }) => {
    const errors: string[] = [];
    app.page.on('pageerror', (e) => errors.push(e.message));
    if (fromStart) await refuse();
    await openPicker();
    await app.page.getByRole('button', { name: /Gestão de Pessoas/ }).click();
    await sidebar().getByRole('button', { name: 'Configurações' }).click();
    const banner = app.page.getByRole('alert').filter({ hasText: NOT_KEPT });
    const add = async (job: string) => {
      const input = app.page.getByPlaceholder('Novo cargo');
      await input.fill(job);
      await input.press('Enter');
      await app.page.getByText(job, { exact: true }).first().waitFor();
    };
    if (!fromStart) await refuse();

    await add('Cargo não guardado');
    await banner.waitFor();
    // It lasts: a second refused edit and a change of page leave it on screen.
    await add('Outro cargo não guardado');
    await sidebar().getByRole('button', { name: 'Funcionários' }).click();
    await sidebar().getByRole('button', { name: 'Configurações' }).click();
    expect(await banner.count()).toBe(1);

    await allow();
    await add('Cargo guardado');
    await expect.poll(() => banner.count()).toBe(0);
    // Everything the page held is stored now, the edits made while storage refused them too.
    await app.page.reload();
    for (const job of ['Cargo não guardado', 'Outro cargo não guardado', 'Cargo guardado']) {
      await app.page.getByText(job, { exact: true }).first().waitFor();
    }
    expect(await banner.count()).toBe(0);
    expect(errors).toEqual([]);
  });
});
