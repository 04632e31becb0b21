import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TINY_PNG_DATA_URL } from '../../documents/testSupport';
import { summarize } from './monthView';
import { employee, occurrence } from './testRecords';

const saving = vi.hoisted(() => ({ savePdf: vi.fn(), saveBlob: vi.fn(async () => true) }));
vi.mock('../../documents/save', () => saving);

const { generateMonthlyPdf, generateMonthlyXlsx } = await import('./monthlyDocuments');
// jsPDF looks for a browser window when it loads: load it before the tests stub one.
await (await import('../../documents/pdfKit')).loadPdfKit();

const staff = [employee(1, { employee: 'Ana Souza', receivesTransit: true })];
const month = [occurrence(1, 'Falta', '2026-03-03')];
const input = { month: '2026-03', store: 'Todas', summaries: summarize(staff, month), occurrences: month };
const logoResponse = () => new Response(Buffer.from(TINY_PNG_DATA_URL.split(',')[1], 'base64'), { headers: { 'content-type': 'image/png' } });

let alertSpy: ReturnType<typeof vi.fn>;
let warn: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  alertSpy = vi.fn();
  vi.stubGlobal('window', { alert: alertSpy });
  warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  saving.savePdf.mockReset();
  saving.saveBlob.mockClear();
});

describe('monthly documents', () => {
  it.each([
    ['contabilidade', 'contabilidade-rh-2026-03.pdf'],
    ['resumo', 'relatorio-rh-2026-03.pdf'],
  ] as const)('the %s PDF is saved under its name with the logo requested once', async (kind, name) => {
    const fetchMock = vi.fn(async () => logoResponse());
    vi.stubGlobal('fetch', fetchMock);
    await generateMonthlyPdf(kind, input);
    expect(fetchMock).toHaveBeenCalledWith('/brunela-tarvo-logo.png?v=4');
    expect(saving.savePdf).toHaveBeenCalledTimes(1);
    expect(saving.savePdf.mock.calls[0][1]).toBe(name);
    const bytes = new Uint8Array(saving.savePdf.mock.calls[0][0].output('arraybuffer'));
    expect(new TextDecoder().decode(bytes.subarray(0, 5))).toBe('%PDF-');
  });

  it('builds and saves every document without the logo when it cannot be loaded', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => new Response('', { status: 404 })));
    await generateMonthlyPdf('contabilidade', input);
    await generateMonthlyPdf('resumo', input);
    await expect(generateMonthlyXlsx(input)).resolves.toBe(true);
    expect(saving.savePdf.mock.calls.map((c) => c[1])).toEqual(['contabilidade-rh-2026-03.pdf', 'relatorio-rh-2026-03.pdf']);
    const [blob, name] = saving.saveBlob.mock.calls[0] as unknown as [Blob, string];
    expect(name).toBe('relatorio-rh-2026-03.xlsx');
    expect(blob.type).toBe('application/vnd.openxmlformats-officedocument.spreadsheetml.sheet');
    expect(warn).toHaveBeenCalledTimes(3);
    expect(alertSpy).not.toHaveBeenCalled();
  });

  it('tells the user when a document cannot be built', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => logoResponse()));
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const broken = { ...input, summaries: [{ ...input.summaries[0], employee: null as never }] };
    await generateMonthlyPdf('contabilidade', broken);
    expect(saving.savePdf).not.toHaveBeenCalled();
    expect(alertSpy).toHaveBeenCalledWith('Não foi possível gerar o documento.');
  });
});
