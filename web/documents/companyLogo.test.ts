import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TINY_PNG_DATA_URL } from './testSupport';

// The logo loads are cached for the page's life: each test gets a fresh module.
async function freshModule() {
  vi.resetModules();
  return import('./companyLogo');
}

const png = () => new Response(Buffer.from(TINY_PNG_DATA_URL.split(',')[1], 'base64'), { headers: { 'content-type': 'image/png' } });

let fetchMock: ReturnType<typeof vi.fn>;
beforeEach(() => {
  fetchMock = vi.fn(async () => png());
  vi.stubGlobal('fetch', fetchMock);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('isEmployerCompany', () => {
  it.each([
    ['Dravik Gestão de Pessoal Ltda.', true],
    ['DRAVIK', true],
    ['Grupo dravik', true],
    ['Mercado Dravik-Centro', true],
    ['Dravikão Supermercados', false],
    ['Dravika\u0303o', false],
    ['Dravik2 Comércio', false],
    ['Dravikson', false],
    ['Brunela Tarvo Comércio de Alimentos Ltda.', false],
    ['', false],
    [undefined, false],
  ])('%j → %s', (name, expected) => {
    return freshModule().then(({ isEmployerCompany }) => expect(isEmployerCompany(name)).toBe(expected));
  });
});

describe('addCompanyLogo', () => {
  const fakeDoc = () => ({ addImage: vi.fn() });

  it('draws the employer logo for the employer and the group logo for any other company', async () => {
    const { addCompanyLogo } = await freshModule();
    const employerDoc = fakeDoc();
    await expect(addCompanyLogo(employerDoc as never, 'Dravik Gestão Ltda.', 79, 8)).resolves.toBe(true);
    const [image, format, x, y, w, h] = employerDoc.addImage.mock.calls[0];
    expect([image, format, x, y, w]).toEqual([TINY_PNG_DATA_URL, 'PNG', 79, 8, 52]);
    expect(h).toBeCloseTo(33.33, 2);

    const groupDoc = fakeDoc();
    await expect(addCompanyLogo(groupDoc as never, '', 79, 8)).resolves.toBe(true);
    expect(groupDoc.addImage.mock.calls[0][5]).toBeCloseTo(29.21, 2);
    expect(fetchMock.mock.calls.map((c) => c[0])).toEqual(['/dravik-gestao-logo.png', '/radar-tarvo-solvenda.png']);
  });

  it('requests each logo once, also for two documents built at the same time', async () => {
    const { addCompanyLogo } = await freshModule();
    await Promise.all([addCompanyLogo(fakeDoc() as never, 'Loja 1', 0, 0), addCompanyLogo(fakeDoc() as never, 'Loja 2', 0, 0)]);
    await addCompanyLogo(fakeDoc() as never, 'Loja 3', 0, 0);
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  it('answers false with one console warning when the file is missing, and stays failed', async () => {
    fetchMock.mockImplementation(async () => new Response('', { status: 404 }));
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { addCompanyLogo } = await freshModule();
    const doc = fakeDoc();
    await expect(addCompanyLogo(doc as never, 'Dravik', 79, 8)).resolves.toBe(false);
    expect(warn).toHaveBeenCalledWith('Não foi possível adicionar a logo da empresa ao documento', new Error('Logo não encontrada'));
    await expect(addCompanyLogo(doc as never, 'Dravik', 79, 8)).resolves.toBe(false);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(doc.addImage).not.toHaveBeenCalled();
  });

  it('answers false when the PDF library refuses the image', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { addCompanyLogo } = await freshModule();
    const doc = { addImage: vi.fn(() => { throw new Error('Invalid PNG'); }) };
    await expect(addCompanyLogo(doc as never, 'Loja', 0, 0)).resolves.toBe(false);
  });
});
