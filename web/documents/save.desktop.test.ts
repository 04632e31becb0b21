import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { downloadAndSave, saveBlob, savePdf } from './save';
import { previewPdf } from './preview';

// The desktop path needs no DOM; Node's Blob reads its bytes as the web view's does.
type Invoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

function enterDesktop(invoke: Invoke) {
  globalThis.__TARVO_DESKTOP__ = true;
  globalThis.__TARVO_IPC__ = { invoke: vi.fn(invoke), listen: vi.fn(), window: {} as never };
  return globalThis.__TARVO_IPC__.invoke as ReturnType<typeof vi.fn>;
}

const pdfBlob = () => new Blob([new Uint8Array([0x25, 0x50, 0x44, 0x46, 0x2d, 0xff])], { type: 'application/pdf' });

let alertSpy: ReturnType<typeof vi.fn>;
beforeEach(() => {
  alertSpy = vi.fn();
  vi.stubGlobal('window', { alert: alertSpy });
});
afterEach(() => {
  delete globalThis.__TARVO_DESKTOP__;
  delete globalThis.__TARVO_IPC__;
  vi.unstubAllGlobals();
});

describe('saveBlob in the desktop shell', () => {
  it('sends the name and the bytes as a Uint8Array and passes the answer on', async () => {
    const invoke = enterDesktop(async () => true);
    await expect(saveBlob(pdfBlob(), 'relatorio-rh-2026-03.pdf')).resolves.toBe(true);
    expect(invoke).toHaveBeenCalledWith('save_document', {
      name: 'relatorio-rh-2026-03.pdf',
      bytes: new Uint8Array([0x25, 0x50, 0x44, 0x46, 0x2d, 0xff]),
    });
    expect(alertSpy).not.toHaveBeenCalled();
  });

  it('answers false without a message when the dialog is cancelled', async () => {
    enterDesktop(async () => false);
    await expect(saveBlob(pdfBlob(), 'a.pdf')).resolves.toBe(false);
    expect(alertSpy).not.toHaveBeenCalled();
  });

  it('shows the host sentence and answers false when the host refuses, never rejecting', async () => {
    enterDesktop(() => Promise.reject('Mantenha a extensão original do documento.'));
    await expect(saveBlob(pdfBlob(), 'a.txt')).resolves.toBe(false);
    expect(alertSpy).toHaveBeenCalledWith('Mantenha a extensão original do documento.');
  });

  it('answers false when the blob cannot be read', async () => {
    const invoke = enterDesktop(async () => true);
    const broken = { arrayBuffer: () => Promise.reject(new Error('leitura falhou')) } as unknown as Blob;
    await expect(saveBlob(broken, 'a.pdf')).resolves.toBe(false);
    expect(invoke).not.toHaveBeenCalled();
    expect(alertSpy).toHaveBeenCalledWith('leitura falhou');
  });

  it('savePdf hands the document over and returns before the dialog is answered', async () => {
    let answer: (value: boolean) => void = () => {};
    const invoke = enterDesktop(() => new Promise((resolve) => (answer = resolve)));
    const doc = { output: vi.fn(() => pdfBlob()), save: vi.fn() };
    expect(savePdf(doc as never, 'contabilidade-rh-2026-03.pdf')).toBeUndefined();
    await vi.waitFor(() => expect(invoke).toHaveBeenCalledTimes(1));
    expect(doc.output).toHaveBeenCalledWith('blob');
    expect(doc.save).not.toHaveBeenCalled();
    expect(invoke.mock.calls[0][1]).toMatchObject({ name: 'contabilidade-rh-2026-03.pdf' });
    answer(false);
  });
});

describe('downloadAndSave', () => {
  it('shows one message and answers false for a missing file', async () => {
    const invoke = enterDesktop(async () => true);
    vi.stubGlobal('fetch', vi.fn(async () => new Response('não', { status: 404 })));
    await expect(downloadAndSave('/sangria-e-despesa.pdf', 'SANGRIA E DESPESA.pdf')).resolves.toBe(false);
    expect(alertSpy).toHaveBeenCalledTimes(1);
    expect(alertSpy).toHaveBeenCalledWith('Não foi possível carregar o documento.');
    expect(invoke).not.toHaveBeenCalled();
  });

  it('passes the fetched file to the save dialog and reports a save failure once', async () => {
    const invoke = enterDesktop(() => Promise.reject('Não foi possível salvar o documento.'));
    vi.stubGlobal('fetch', vi.fn(async () => new Response(new Uint8Array([37, 80, 68, 70, 45]))));
    await expect(downloadAndSave('/fechamento-geral-caixa.pdf', 'FECHAMENTO_GERAL_CAIXA_PRETO_BRANCO.pdf')).resolves.toBe(false);
    expect(invoke).toHaveBeenCalledWith('save_document', {
      name: 'FECHAMENTO_GERAL_CAIXA_PRETO_BRANCO.pdf',
      bytes: new Uint8Array([37, 80, 68, 70, 45]),
    });
    expect(alertSpy).toHaveBeenCalledTimes(1);
    expect(alertSpy).toHaveBeenCalledWith('Não foi possível salvar o documento.');
  });

  it('shows a network failure in Portuguese and answers false', async () => {
    enterDesktop(async () => true);
    vi.stubGlobal('fetch', vi.fn(async () => { throw new TypeError('Failed to fetch'); }));
    await expect(downloadAndSave('/x.pdf', 'documento.pdf')).resolves.toBe(false);
    expect(alertSpy).toHaveBeenCalledWith('Não foi possível conectar ao servidor. Verifique sua conexão.');
  });
});

describe('previewPdf in the desktop shell', () => {
  it('hands the bytes to the host viewer', async () => {
    const invoke = enterDesktop(async () => null);
    vi.stubGlobal('fetch', vi.fn(async () => new Response(new Uint8Array([37, 80, 68, 70, 45, 49]))));
    await expect(previewPdf('/sangria-e-despesa.pdf', 'SANGRIA E DESPESA.pdf')).resolves.toBeUndefined();
    expect(invoke).toHaveBeenCalledWith('preview_pdf', { name: 'SANGRIA E DESPESA.pdf', bytes: new Uint8Array([37, 80, 68, 70, 45, 49]) });
    expect(alertSpy).not.toHaveBeenCalled();
  });

  it.each([
    ['a missing file', async () => new Response('', { status: 500 }), async () => null, 'Não foi possível carregar o documento.'],
    [
      'a viewer that cannot open',
      async () => new Response(new Uint8Array([37])),
      () => Promise.reject('Não foi possível abrir o leitor de PDF padrão.'),
      'Não foi possível abrir o leitor de PDF padrão.',
    ],
  ])('shows the failure for %s', async (_case, respond, invoke, message) => {
    enterDesktop(invoke as Invoke);
    vi.stubGlobal('fetch', vi.fn(respond));
    await expect(previewPdf('/f.pdf', 'documento.pdf')).resolves.toBeUndefined();
    expect(alertSpy).toHaveBeenCalledTimes(1);
    expect(alertSpy).toHaveBeenCalledWith(message);
  });
});
