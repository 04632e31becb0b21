// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { saveBlob, savePdf } from './save';
import { previewPdf } from './preview';

const blob = () => new Blob(['%PDF-'], { type: 'application/pdf' });

let alertSpy: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  alertSpy = vi.spyOn(window, 'alert').mockImplementation(() => {});
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('saveBlob in a browser', () => {
  it('downloads through a temporary link and revokes the object URL after 60 s', async () => {
    vi.useFakeTimers();
    const create = vi.fn(() => 'blob:doc');
    const revoke = vi.fn();
    URL.createObjectURL = create;
    URL.revokeObjectURL = revoke;
    const clicked: HTMLAnchorElement[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(this);
    });

    await expect(saveBlob(blob(), 'relatorio-rh-2026-03.xlsx')).resolves.toBe(true);
    expect(clicked).toHaveLength(1);
    expect(clicked[0].download).toBe('relatorio-rh-2026-03.xlsx');
    expect(clicked[0].getAttribute('href')).toBe('blob:doc');
    expect(document.querySelector('a')).toBeNull();
    vi.advanceTimersByTime(59_999);
    expect(revoke).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(revoke).toHaveBeenCalledWith('blob:doc');
  });

  it('answers false with the message when the browser refuses the object URL', async () => {
    URL.createObjectURL = () => {
      throw new Error('sem memória');
    };
    await expect(saveBlob(blob(), 'a.pdf')).resolves.toBe(false);
    expect(alertSpy).toHaveBeenCalledWith('sem memória');
  });

  it('savePdf uses the library download', () => {
    const doc = { output: vi.fn(), save: vi.fn() };
    savePdf(doc as never, 'relatorio-rh-2026-03.pdf');
    expect(doc.save).toHaveBeenCalledWith('relatorio-rh-2026-03.pdf');
    expect(doc.output).not.toHaveBeenCalled();
  });
});

describe('previewPdf in a browser', () => {
  it('opens a new tab and tells the user only when pop-ups are blocked', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValueOnce({} as Window).mockReturnValueOnce(null);
    await previewPdf('/sangria-e-despesa.pdf', 'SANGRIA E DESPESA.pdf');
    expect(open).toHaveBeenCalledWith('/sangria-e-despesa.pdf', '_blank');
    expect(alertSpy).not.toHaveBeenCalled();
    await previewPdf('/sangria-e-despesa.pdf', 'SANGRIA E DESPESA.pdf');
    expect(alertSpy).toHaveBeenCalledWith('Permita a abertura de pop-ups para imprimir o documento.');
  });
});
