import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Employee } from '../shared/domain/records';
import { canReadPdf, overlappingWords, pdfWordBoxes, type WordBox } from '../documents/testSupport';
import { initialAdministrativeState, type AdministrativeState } from './pageState';

// The logos are cached for the page's life: each test loads the builders afresh.
async function fresh() {
  vi.resetModules();
  return import('./documents');
}

const PUBLIC = join(__dirname, '../public');
// The build copies the PDF fonts from the system's; the tests read them there.
const SYSTEM_FONTS = '/usr/share/fonts/truetype/liberation';
function serveLogos(available: boolean) {
  vi.stubGlobal('fetch', vi.fn(async (url: string) => {
    if (url.startsWith('/pdf-fonts/')) return new Response(readFileSync(join(SYSTEM_FONTS, url.slice('/pdf-fonts/'.length))));
    if (!available) return new Response('', { status: 404 });
    return new Response(readFileSync(join(PUBLIC, url.replace(/^\//, ''))), { headers: { 'content-type': 'image/png' } });
  }));
}

beforeEach(() => vi.spyOn(console, 'warn').mockImplementation(() => {}));
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

// Each test loads the PDF library afresh and runs pdftotext: slow on a loaded machine.
const SLOW = { timeout: 60_000 };

interface Word { text: string; x: number; y: number }
const MM = 25.4 / 72;
const out = process.env.PDF_OUT;

/** The words of page 1 with their left edge and bottom (mm), as pdftotext -bbox reads them. */
function words(bytes: ArrayBuffer, name: string): Word[] {
  const dir = mkdtempSync(join(tmpdir(), 'tarvo-admin-'));
  const file = join(out ?? dir, `${name}.pdf`);
  writeFileSync(file, new Uint8Array(bytes));
  const html = execFileSync('pdftotext', ['-bbox', file, '-'], { encoding: 'utf8' });
  const found: Word[] = [];
  for (const m of html.matchAll(/<word xMin="([\d.]+)" yMin="[\d.]+" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)<\/word>/g)) {
    found.push({ text: m[3].replace(/&amp;/g, '&').replace(/&quot;/g, '"'), x: Number(m[1]) * MM, y: Number(m[2]) * MM });
  }
  return found;
}
const lineText = (ws: Word[]) => ws.map((w) => w.text).join(' ');
/** The words standing on the line of the first word equal to `first` (the same bottom within 0.5 mm). */
function lineOf(ws: Word[], first: string): { text: string; x: number; y: number } {
  const start = ws.find((w) => w.text === first);
  if (!start) throw new Error(`"${first}" not found in: ${lineText(ws)}`);
  const line = ws.filter((w) => Math.abs(w.y - start.y) < 0.5);
  return { text: lineText(line), x: Math.min(...line.map((w) => w.x)), y: start.y };
}

const employees: Employee[] = [
  { id: 1, employee: 'Ana Beatriz Souza', cpf: '123.456.789-09', gender: 'Feminino', role: 'Caixa', store: 'Loja Centro', hiredAt: '2024-01-01' },
  { id: 2, employee: 'Bruno Lima', role: 'Repositor', store: 'Loja Sul', hiredAt: '2024-01-01' },
];
const cnpjs = { 'Loja Centro': '11.222.333/0001-44', 'Dravik Gestão de Pessoal Ltda.': '12.345.678/0001-90' };

function salaryState(over: (s: AdministrativeState) => void = () => {}): AdministrativeState {
  const s = initialAdministrativeState(new Date(2026, 2, 5, 9));
  s.receipt = { ...s.receipt, employeeId: '1', company: 'Loja Centro' };
  s.pay = { ...s.pay, grossText: '1.000,35', dayCount: '19' };
  over(s);
  return s;
}

// Helvetica's descender puts the bottom of a word's box this far below the
// baseline at 11 pt; positions are checked within this tolerance.
const near = (actual: number, baseline: number) => expect(Math.abs(actual - baseline)).toBeLessThan(1.6);

describe.skipIf(!canReadPdf)('salary and advance receipts', SLOW, () => {
  it.each([
    ['logo drawn: the first set of heights', true, { company: 45, cnpj: 53, title: 74, person: 87, p1: 108 }],
    ['logo missing: the second set, and the receipt is still produced', false, { company: 22, cnpj: 30, title: 55, person: 68, p1: 89 }],
  ])('%s', async (_case, logo, y) => {
    serveLogos(logo);
    const { checkPayReceipt } = await fresh();
    const { buildPayReceipt } = await import('./payReceiptPdf');
    const checked = checkPayReceipt(salaryState(), { employees, companyCnpjs: cnpjs });
    if ('problem' in checked) throw new Error(checked.problem);
    expect(checked.fileName).toBe('Salário - Ana Souza 05.03.pdf');
    const ws = words((await buildPayReceipt(checked.data)).output('arraybuffer'), `salary-${logo ? 'logo' : 'nologo'}`);
    near(lineOf(ws, 'LOJA').y, y.company);
    near(lineOf(ws, '11.222.333/0001-44').y, y.cnpj);
    near(lineOf(ws, 'RECIBO').y, y.title);
    expect(lineOf(ws, 'Empregado(a):')).toMatchObject({ text: 'Empregado(a): Ana Beatriz Souza' });
    near(lineOf(ws, 'Empregado(a):').y, y.person);
    near(lineOf(ws, 'Recebi').y, y.p1);
    // Gross 1.000,35 for 19 days is 633,555: one rounding, figure and words agree.
    const text = lineText(ws);
    expect(text).toContain('R$ 633,56 (seiscentos e trinta e três reais e cinquenta e seis centavos),');
    expect(lineOf(ws, '+').text).toBe('+ Saldo de salário - 19 dias trabalhados 633,56');
    expect(lineOf(ws, 'Total').text).toBe('Total recebido 633,56');
    // The lower block starts at 184 mm whatever the logo did.
    near(lineOf(ws, 'Declaro').y, 194);
    expect(lineOf(ws, 'Ostrelha,').text).toBe('Ostrelha, 05 de março de 2026.');
    expect(console.warn).toHaveBeenCalledTimes(logo ? 0 : 1);
  });

  it('gross 1.234,56 less 7,5 %, 2,3 % and 1,1 %: the printed lines sum to the printed total, in figures and words', async () => {
    serveLogos(false);
    const { checkPayReceipt } = await fresh();
    const { buildPayReceipt } = await import('./payReceiptPdf');
    const state = salaryState((s) => Object.assign(s.pay, {
      grossText: '1.234,56', dayCount: '30',
      discounts: [['INSS', '7,5'], ['Plano', '2,3'], ['Sindicato', '1,1']].map(([name, value], i) => ({ id: i + 1, name, mode: 'percent', value })),
    }));
    const checked = checkPayReceipt(state, { employees, companyCnpjs: cnpjs });
    if ('problem' in checked) throw new Error(checked.problem);
    const ws = words((await buildPayReceipt(checked.data)).output('arraybuffer'), 'salary-percent-discounts');
    const cents = (value: string) => Math.round(Number(value.replace(/\./g, '').replace(',', '.')) * 100);
    const itemLines = [...new Set(ws.filter((w) => w.text === '+' || w.text === '-').map((w) => w.y))].map((y) => ws.filter((w) => Math.abs(w.y - y) < 0.5));
    expect(itemLines.map((l) => lineText(l))).toEqual([
      '+ Saldo de salário - 30 dias trabalhados 1.234,56',
      '- INSS (7,5% do bruto) 92,59',
      '- Plano (2,3% do bruto) 28,39',
      '- Sindicato (1,1% do bruto) 13,58',
    ]);
    const sum = itemLines.reduce((acc, l) => acc + (l[0].text === '-' ? -1 : 1) * cents(l[l.length - 1].text), 0);
    expect(lineOf(ws, 'Total').text).toBe(`Total recebido ${(sum / 100).toLocaleString('pt-BR', { minimumFractionDigits: 2 })}`);
    expect(lineOf(ws, 'Total').text).toBe('Total recebido 1.100,00');
    expect(lineText(ws)).toContain('R$ 1.100,00 (mil e cem reais),');
  });

  it('prints "CNPJ não informado", the advance line, the Varnela place and keeps the employer name off', async () => {
    serveLogos(false);
    const { checkPayReceipt } = await fresh();
    const { buildPayReceipt } = await import('./payReceiptPdf');
    const advance = salaryState((s) => {
      s.kind = 'advance';
      s.receipt.company = 'Mercado Varnela';
      s.pay.advanceText = '400,00';
    });
    const checked = checkPayReceipt(advance, { employees, companyCnpjs: { ...cnpjs, 'Mercado Varnela': '' } });
    if ('problem' in checked) throw new Error(checked.problem);
    expect(checked.fileName).toBe('Adiantamento - Ana Souza 05.03.pdf');
    const ws = words((await buildPayReceipt(checked.data)).output('arraybuffer'), 'advance');
    expect(lineOf(ws, 'CNPJ').text).toBe('CNPJ não informado');
    expect(lineOf(ws, 'MERCADO').text).toBe('MERCADO VARNELA');
    expect(lineText(ws)).toContain('referente ao adiantamento salarial da competência 03/2026.');
    expect(lineOf(ws, '+').text).toBe('+ Adiantamento salarial 20/03 400,00');
    expect(lineOf(ws, 'Varnela,').text).toBe('Varnela, 05 de março de 2026.');

    const employer = checkPayReceipt(salaryState((s) => (s.receipt.company = 'Dravik Gestão de Pessoal Ltda.')), { employees, companyCnpjs: cnpjs });
    if ('problem' in employer) throw new Error(employer.problem);
    const employerWords = words((await buildPayReceipt(employer.data)).output('arraybuffer'), 'salary-employer');
    // Only in "Recebi da empresa DRAVIK …", not as a heading.
    expect(employerWords.filter((w) => w.text === 'DRAVIK')).toHaveLength(1);
    near(lineOf(employerWords, '12.345.678/0001-90').y, 30);
  });

  it('prints text Helvetica cannot encode without garbling the line', async () => {
    serveLogos(false);
    const { checkPayReceipt } = await fresh();
    const { buildPayReceipt } = await import('./payReceiptPdf');
    const manual = salaryState((s) => Object.assign(s.receipt, { source: 'manual', manualName: 'Łukasz Zoë Øre', manualCpf: '111.222.333-44' }));
    const checked = checkPayReceipt(manual, { employees, companyCnpjs: cnpjs });
    if ('problem' in checked) throw new Error(checked.problem);
    const ws = words((await buildPayReceipt(checked.data)).output('arraybuffer'), 'salary-unicode');
    expect(lineOf(ws, 'Empregado(a):').text).toBe('Empregado(a): Łukasz Zoë Øre');
  });

  // Names were once printed with look-alike letters ("Ígor Los"), so a receipt was signed under another name.
  it.each([
    ['Ígor Łoś', 'Igor Los'],
    ['José Łukasz Čapek', 'José Lukasz Capek'],
  ])('prints %j as typed, in a font embedded only then, without moving the layout', async (name, lookAlike) => {
    serveLogos(true);
    const { checkPayReceipt } = await fresh();
    const { buildPayReceipt } = await import('./payReceiptPdf');
    const receipt = async (manualName: string) => {
      const checked = checkPayReceipt(salaryState((s) => Object.assign(s.receipt, { source: 'manual', manualName, manualCpf: '111.222.333-44' })), { employees, companyCnpjs: cnpjs });
      if ('problem' in checked) throw new Error(checked.problem);
      return new Uint8Array((await buildPayReceipt(checked.data)).output('arraybuffer'));
    };
    const [typed, plain] = [await receipt(name), await receipt(lookAlike)];
    const [typedWords, plainWords] = [words(typed.buffer, `salary-name-${lookAlike}`), words(plain.buffer, `salary-plain-${lookAlike}`)];
    expect(lineOf(typedWords, 'Empregado(a):').text).toBe(`Empregado(a): ${name}`);
    expect(typedWords.map((w) => w.text)).toContain(name.split(' ').at(-1));
    const text = (bytes: Uint8Array) => new TextDecoder('latin1').decode(bytes);
    expect(text(typed)).toContain('/BaseFont /');
    expect(text(typed)).toMatch(/LiberationSans/);
    expect(text(plain)).not.toMatch(/LiberationSans/);
    // Same widths as Helvetica: every word stands where it stands in the look-alike receipt.
    expect(typedWords.length).toBe(plainWords.length);
    typedWords.forEach((w, i) => {
      expect(Math.abs(w.x - plainWords[i].x), w.text).toBeLessThan(0.2);
      expect(Math.abs(w.y - plainWords[i].y), w.text).toBeLessThan(0.2);
    });
  });
});

describe('what a receipt needs', SLOW, () => {
  const sources = { employees, companyCnpjs: cnpjs };
  it.each<[string, (s: AdministrativeState) => void, string | null]>([
    ['a registered employee with CPF', () => {}, null],
    ['a registered employee without CPF', (s) => (s.receipt.employeeId = '2'), 'incomplete'],
    ['a manual person with name and CPF', (s) => Object.assign(s.receipt, { source: 'manual', manualName: ' Carla Dias ', manualCpf: '111.222.333-44' }), null],
    ['a manual person without CPF', (s) => Object.assign(s.receipt, { source: 'manual', manualName: 'Carla Dias' }), 'incomplete'],
    ['the registered choice does not count in manual mode', (s) => Object.assign(s.receipt, { source: 'manual' }), 'incomplete'],
    ['no company', (s) => (s.receipt.company = ''), 'incomplete'],
    ['net 0', (s) => (s.pay.advanceText = '9.000,00'), 'incomplete'],
    ['period end before start', (s) => Object.assign(s.pay, { periodStart: '2026-03-10', periodEnd: '2026-03-09' }), 'period'],
    ['the advance receipt ignores the period', (s) => {
      s.kind = 'advance';
      Object.assign(s.pay, { periodEnd: '', advanceText: '100,00' });
    }, null],
  ])('%s', async (_case, change, problem) => {
    const { checkPayReceipt } = await fresh();
    const { RECEIPT_INCOMPLETE, PERIOD_INVALID } = await import('./receipt');
    const result = checkPayReceipt(salaryState(change), sources);
    const expected = problem === 'incomplete' ? RECEIPT_INCOMPLETE : problem === 'period' ? PERIOD_INVALID : undefined;
    expect('problem' in result ? result.problem : undefined).toBe(expected);
  });

  it('the manual person is named by the trimmed name on the receipt and in the file name', async () => {
    const { checkPayReceipt } = await fresh();
    const result = checkPayReceipt(salaryState((s) => Object.assign(s.receipt, { source: 'manual', manualName: '  Carla  Maria Dias ', manualCpf: '111.222.333-44' })), sources);
    if ('problem' in result) throw new Error(result.problem);
    expect(result.data).toMatchObject({ name: 'Carla  Maria Dias', cpf: '111.222.333-44' });
    expect(result.fileName).toBe('Salário - Carla Dias 05.03.pdf');
  });
});

describe.skipIf(!canReadPdf)('simple receipt', SLOW, () => {
  it.each([[true, { title: 54, person: 98, declaration: 114, place: 165 }], [false, { title: 28, person: 72, declaration: 88, place: 128 }]])(
    'logo %s: blocks at their heights',
    async (logo, y) => {
      serveLogos(logo);
      const { checkSimpleReceipt, SIMPLE_INCOMPLETE } = await fresh();
      const { buildSimpleReceipt } = await import('./simpleReceiptPdf');
      const state = salaryState((s) => (s.simple = { amountText: '150,00', reference: ' reembolso de material ', improving: false }));
      const checked = checkSimpleReceipt(state, { employees, companyCnpjs: cnpjs });
      if ('problem' in checked) throw new Error(checked.problem);
      expect(checked.fileName).toBe('Recibo - Ana Souza 05.03.pdf');
      const ws = words((await buildSimpleReceipt(checked.data)).output('arraybuffer'), `simple-${logo}`);
      near(lineOf(ws, 'RECIBO').y, y.title);
      expect(lineOf(ws, 'EU,').text).toBe('EU, ANA BEATRIZ SOUZA, CPF 123.456.789-09,');
      near(lineOf(ws, 'EU,').y, y.person);
      near(lineOf(ws, 'DECLARO').y, y.declaration);
      expect(lineText(ws)).toContain('a importância de R$ 150,00 (cento e cinquenta reais), referente a reembolso de material.');
      near(lineOf(ws, 'Ostrelha,').y, y.place);
      const zero = checkSimpleReceipt(salaryState((s) => (s.simple.amountText = '0,00')), { employees, companyCnpjs: cnpjs });
      expect(zero).toEqual({ problem: SIMPLE_INCOMPLETE });
    },
  );
});

describe.skipIf(!canReadPdf)('warning letter', SLOW, () => {
  it.each([true, false])('with the logo %s the blocks stay where they are', async (logo) => {
    serveLogos(logo);
    const { checkWarningLetter } = await fresh();
    const { buildWarningLetter } = await import('./warningLetterPdf');
    const state = salaryState((s) => {
      s.warning = { ...s.warning, employeeId: '1', offenceDates: ['2026-03-04', '', '2026-03-02', '2026-03-04'], reason: 'Foi constatado que o funcionário faltou ao trabalho na data informada.' };
    });
    const checked = checkWarningLetter(state, { employees, companyCnpjs: {} }, { name: 'Dravik Gestão de Pessoal Ltda.', cnpj: '12.345.678/0001-90' });
    if ('problem' in checked) throw new Error(checked.problem);
    expect(checked.fileName).toBe('Advertência - Ana Souza 05.03.pdf');
    const ws = words((await buildWarningLetter(checked.data)).output('arraybuffer'), `warning-${logo}`);
    near(lineOf(ws, '12.345.678/0001-90').y, 47);
    near(lineOf(ws, 'ADVERTÊNCIA').y, 61);
    expect(lineOf(ws, 'Colaboradora:').text).toBe('Colaboradora: Ana Beatriz Souza');
    near(lineOf(ws, 'Colaboradora:').y, 75);
    near(lineOf(ws, 'Vimos,').y, 99);
    expect(lineText(ws)).toContain('foi apurado que, nos dias 02 de março de 2026 e 04 de março de 2026, a colaboradora mencionada faltou ao trabalho. Tal conduta');
    // Paragraph 2 and the place follow paragraph 1 by its number of lines.
    const lineBottoms = (from: number, to: number) => new Set(ws.filter((w) => w.y > from - 0.5 && w.y < to - 0.5).map((w) => Math.round(w.y))).size;
    const p2 = lineOf(ws, 'Esclarecemos,').y;
    const place = lineOf(ws, 'Ostrelha,').y;
    near(p2, 99 + 6.2 * lineBottoms(lineOf(ws, 'Vimos,').y, p2) + 8);
    near(place, Math.max(158, p2 + 6.2 * lineBottoms(p2, place) + 16));
    expect(lineOf(ws, 'Testemunhas').y).toBeGreaterThan(245);
    expect(lineOf(ws, 'Nome').text).toBe('Nome CPF');
  });

  it('needs a gender: a registered employee without one cannot be warned', async () => {
    const { checkWarningLetter } = await fresh();
    const { WARNING_INCOMPLETE } = await import('./warning');
    const noGender = salaryState((s) => (s.warning = { ...s.warning, employeeId: '2' }));
    expect(checkWarningLetter(noGender, { employees: [{ ...employees[1], cpf: '1' }], companyCnpjs: {} })).toEqual({ problem: WARNING_INCOMPLETE });
    const manual = salaryState((s) => (s.warning = { ...s.warning, source: 'manual', manualName: 'Davi Rocha', manualCpf: '111.222.333-44', manualGender: 'Masculino' }));
    expect('problem' in checkWarningLetter(manual, { employees, companyCnpjs: {} })).toBe(false);
    const noDates = salaryState((s) => (s.warning = { ...s.warning, employeeId: '1', offenceDates: [''] }));
    expect(checkWarningLetter(noDates, { employees, companyCnpjs: {} })).toEqual({ problem: WARNING_INCOMPLETE });
  });
});

// ---- long texts -----------------------------------------------------------------------

describe.skipIf(!canReadPdf)('long names, labels and texts stay inside their boxes', SLOW, () => {
  const NAME = 'Maria Aparecida dos Santos Oliveira Cavalcanti de Albuquerque Pereira da Silva Nogueira Sá';
  const LABEL = 'Adicional noturno das horas trabalhadas entre 22h e 5h no inventário anual';
  const LONG_TEXT = Array.from({ length: 40 }, (_, i) => `a conferência ${i + 1} do estoque não foi registrada no sistema no horário combinado`).join(', ');
  const manual = (s: AdministrativeState) => Object.assign(s.receipt, { source: 'manual', manualName: NAME, manualCpf: '987.654.321-00' });

  /** Every word inside the text block and the page's height, no two words over each other. */
  function expectContained(ws: WordBox[], left: number, right: number) {
    const outside = ws.filter((w) => w.xMin < left - 0.5 || w.xMax > right + 0.5 || w.yMin < 5 || w.yMax > 292);
    expect(outside.map((w) => `${w.text} p${w.page} ${w.xMin.toFixed(1)}-${w.xMax.toFixed(1)} / ${w.yMax.toFixed(1)}`)).toEqual([]);
    expect(overlappingWords(ws).map(([a, b]) => `${a.text} × ${b.text} (p${a.page}, ${a.yMax.toFixed(1)})`)).toEqual([]);
  }
  const text = (ws: WordBox[]) => ws.map((w) => w.text).join(' ');
  /** The words of a document, kept in PDF_OUT when that is set, to be looked at. */
  const boxes = (bytes: ArrayBuffer, name: string) => {
    if (out) writeFileSync(join(out, `${name}.pdf`), new Uint8Array(bytes));
    return pdfWordBoxes(bytes);
  };
  /** Reading order: line by line from the top, words left to right. */
  const byLines = (ws: WordBox[]) => [...ws].sort((a, b) => a.page - b.page || Math.round(a.yMax - b.yMax) || a.xMin - b.xMin);

  it('the test texts are as long as a real worst case', () => {
    expect(NAME).toHaveLength(90);
    expect(LABEL).toHaveLength(74);
  });

  it.each([true, false])('salary receipt, logo %s: a 90-character name and a 74-character addition label', async (logo) => {
    serveLogos(logo);
    const { checkPayReceipt } = await fresh();
    const { buildPayReceipt } = await import('./payReceiptPdf');
    const state = salaryState((s) => {
      manual(s);
      s.pay.additions = [{ id: 1, name: LABEL, mode: 'value', value: '1.234,56' }];
      s.pay.discounts = [{ id: 2, name: 'Faltas', mode: 'percent', value: '2,5' }];
    });
    const checked = checkPayReceipt(state, { employees, companyCnpjs: cnpjs });
    if ('problem' in checked) throw new Error(checked.problem);
    const ws = boxes((await buildPayReceipt(checked.data)).output('arraybuffer'), `long-salary-${logo}`);
    expectContained(ws, 30, 180);
    expect(text(ws)).toContain(`Empregado(a): ${NAME} CPF: 987.654.321-00`);
    expect(text(ws)).toContain(`+ ${LABEL} 1.234,56`.split(' ').slice(0, 4).join(' '));
    // Each wrapped label keeps its value on its first line, at the value column.
    const values = ws.filter((w) => w.text === '1.234,56' || w.text === '15,84');
    expect(values.map((w) => Math.round(w.xMin))).toEqual([155, 155]);
    expect(new Set(ws.map((w) => w.page))).toEqual(new Set([1]));
  });

  // Counted as a viewer counts them: pdfinfo. Six lines once took two pages, the signature alone on the second.
  const pageCount = (bytes: ArrayBuffer, name: string) => {
    const dir = mkdtempSync(join(tmpdir(), 'tarvo-pages-'));
    const file = join(out ?? dir, `${name}.pdf`);
    writeFileSync(file, new Uint8Array(bytes));
    return Number(/^Pages:\s+(\d+)/m.exec(execFileSync('pdfinfo', [file], { encoding: 'utf8' }))?.[1]);
  };
  it.each([
    [1, true, 1], [6, true, 1], [6, false, 1], [20, true, 2], [20, false, 2],
  ])('salary receipt with %i item lines, logo %s: %i page(s), the signature never alone', async (count, logo, pages) => {
    serveLogos(logo);
    const { checkPayReceipt } = await fresh();
    const { buildPayReceipt } = await import('./payReceiptPdf');
    const state = salaryState((s) => {
      s.pay.dayCount = '30';
      // The salary line and count - 1 discounts.
      s.pay.discounts = Array.from({ length: count - 1 }, (_, i) => ({ id: i + 1, name: `Desconto ${i + 1}`, mode: 'value' as const, value: '1,00' }));
    });
    const checked = checkPayReceipt(state, { employees, companyCnpjs: cnpjs });
    if ('problem' in checked) throw new Error(checked.problem);
    const bytes = (await buildPayReceipt(checked.data)).output('arraybuffer');
    expect(pageCount(bytes, `lines-${count}-${logo}`)).toBe(pages);
    const ws = pdfWordBoxes(bytes);
    expectContained(ws, 30, 180);
    const last = ws.at(-1)!.page;
    const onLast = ws.filter((w) => w.page === last).map((w) => w.text);
    // The amounts reach the signature's page: the total and at least one line above it.
    expect(onLast).toContain('recebido');
    expect(onLast).toContain('Assinatura');
    if (count > 1) expect(onLast).toContain(String(count - 1));
  });

  it.each([true, false])('simple receipt, logo %s: the declarant\'s line keeps the CPF; a long reference goes on without overprinting', async (logo) => {
    serveLogos(logo);
    const { checkSimpleReceipt } = await fresh();
    const { buildSimpleReceipt } = await import('./simpleReceiptPdf');
    for (const reference of ['reembolso de material', LONG_TEXT]) {
      const state = salaryState((s) => {
        manual(s);
        s.simple = { amountText: '150,00', reference, improving: false };
      });
      const checked = checkSimpleReceipt(state, { employees, companyCnpjs: cnpjs });
      if ('problem' in checked) throw new Error(checked.problem);
      const ws = boxes((await buildSimpleReceipt(checked.data)).output('arraybuffer'), `long-simple-${logo}-${reference.length}`);
      expectContained(ws, 30, 180);
      expect(text(ws)).toContain(`EU, ${NAME.toUpperCase()}, CPF 987.654.321-00,`);
      if (reference === LONG_TEXT) expect(text(ws)).toContain('a conferência 40 do estoque não foi registrada no sistema no horário combinado.');
      // The signature block comes after everything else, whole, on the last page.
      const last = Math.max(...ws.map((w) => w.page));
      const signature = ws.find((w) => w.text === 'ASSINATURA');
      expect(signature?.page).toBe(last);
      expect(ws.filter((w) => w.page === last && w.yMax > (signature?.yMin ?? 0)).map((w) => w.text).join(' '))
        .toBe(`ASSINATURA DO(A) RECEBEDOR(A) ${NAME} CPF: 987.654.321-00`);
    }
  });

  it('warning letter: a long name wraps and a long reason pushes the signatures, to a second page if needed', async () => {
    serveLogos(true);
    const { checkWarningLetter } = await fresh();
    const { buildWarningLetter } = await import('./warningLetterPdf');
    for (const reason of ['faltou ao trabalho', LONG_TEXT]) {
      const state = salaryState((s) => {
        s.warning = { ...s.warning, source: 'manual', manualName: NAME, manualCpf: '987.654.321-00', manualGender: 'Feminino', offenceDates: ['2026-03-02'], reason };
      });
      const checked = checkWarningLetter(state, { employees, companyCnpjs: {} }, { name: 'Dravik Gestão de Pessoal Ltda.', cnpj: '12.345.678/0001-90' });
      if ('problem' in checked) throw new Error(checked.problem);
      const ws = boxes((await buildWarningLetter(checked.data)).output('arraybuffer'), `long-warning-${reason.length}`);
      expectContained(ws, 23, 187);
      expect(text(ws)).toContain(`Colaboradora: ${NAME} CPF: 987.654.321-00`);
      const last = Math.max(...ws.map((w) => w.page));
      const place = ws.find((w) => w.text === 'Ostrelha,');
      const witnesses = ws.find((w) => w.text === 'Testemunhas');
      expect([place?.page, witnesses?.page]).toEqual([last, last]);
      // Nothing of the letter's text stands below the place and date.
      const text1 = byLines(ws.filter((w) => w.page === last && w.yMin > (place?.yMax ?? 0))).map((w) => w.text).join(' ');
      expect(text1).toBe('Colaboradora Empresa Testemunhas Nome CPF');
      if (reason === LONG_TEXT) expect(last).toBe(2);
    }
  });
});
