import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const saving = vi.hoisted(() => ({ savePdf: vi.fn(), saveBlob: vi.fn(async () => true) }));
vi.mock('../documents/save', () => saving);
const { buildAndSavePdf, buildAndSaveWorkbook } = await import('./saving');
const { BUILD_FAILED } = await import('../documents/buildFailure');
// jsPDF looks for a browser window when it loads: load it before the tests stub one. Both libraries
// are loaded here, outside any test's time limit.
await (await import('../documents/pdfKit')).loadPdfKit();
await (await import('../documents/xlsxKit')).createWorkbook();

let alertSpy: ReturnType<typeof vi.fn>;
beforeEach(() => {
  alertSpy = vi.fn();
  vi.stubGlobal('window', { alert: alertSpy });
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  saving.savePdf.mockReset();
  saving.saveBlob.mockClear();
});

describe('finance document buttons', () => {
  it('save what was built under its name', async () => {
    await buildAndSavePdf('financeiro-2025-03.pdf', (kit) => kit.createPdf('landscape'));
    expect(saving.savePdf.mock.calls[0][1]).toBe('financeiro-2025-03.pdf');
    await expect(buildAndSaveWorkbook('impostos-2025-03.xlsx', (wb) => void wb.addWorksheet('Impostos'))).resolves.toBe(true);
    expect((saving.saveBlob.mock.calls[0] as unknown as [Blob, string])[1]).toBe('impostos-2025-03.xlsx');
    expect(alertSpy).not.toHaveBeenCalled();
  });

  it('tell the user once when a document cannot be built, and save nothing', async () => {
    await buildAndSavePdf('x.pdf', () => {
      throw new Error('boom');
    });
    await expect(buildAndSaveWorkbook('x.xlsx', () => {
      throw new Error('boom');
    })).resolves.toBe(false);
    expect(alertSpy.mock.calls).toEqual([[BUILD_FAILED], [BUILD_FAILED]]);
    expect(saving.savePdf).not.toHaveBeenCalled();
    expect(saving.saveBlob).not.toHaveBeenCalled();
  });
});
