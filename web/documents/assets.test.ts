import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { EMPLOYER_LOGO_RATIO, GROUP_LOGO_RATIO } from './companyLogo';
import { canReadPdf, pdfPages } from './testSupport';

const repo = join(__dirname, '..', '..');
const publicFile = (name: string) => readFileSync(join(repo, 'web', 'public', name));
const ASSETS = ['dravik-gestao-logo.png', 'radar-tarvo-solvenda.png', 'sangria-e-despesa.pdf', 'fechamento-geral-caixa.pdf'];

describe('document assets', () => {
  it('are exactly what the script makes, every time', () => {
    const runs = [0, 1].map(() => {
      const dir = mkdtempSync(join(tmpdir(), 'tarvo-assets-'));
      execFileSync('node', [join(repo, 'scripts', 'make-document-assets.mjs'), dir], { stdio: 'ignore' });
      return dir;
    });
    for (const name of ASSETS) {
      const committed = publicFile(name);
      for (const dir of runs) expect(readFileSync(join(dir, name)).equals(committed), name).toBe(true);
    }
    // Two full drawings; slow when the whole suite runs in parallel.
  }, 60_000);

  it.each([
    ['dravik-gestao-logo.png', 765, 489, EMPLOYER_LOGO_RATIO],
    ['radar-tarvo-solvenda.png', 178, 100, GROUP_LOGO_RATIO],
  ])('%s is an RGBA PNG of %i × %i, the ratio the documents draw it at', (name, width, height, ratio) => {
    const png = publicFile(name);
    expect(png.subarray(1, 4).toString('latin1')).toBe('PNG');
    expect([png.readUInt32BE(16), png.readUInt32BE(20), png[24], png[25]]).toEqual([width, height, 8, 6]);
    expect(width / height).toBeCloseTo(ratio, 2);
  });
});

describe.skipIf(!canReadPdf)('blank cash-office forms', () => {
  const pageSize = (name: string) => {
    const info = execFileSync('pdfinfo', [join(repo, 'web', 'public', name)], { encoding: 'utf8' });
    return { pages: Number(/Pages:\s+(\d+)/.exec(info)?.[1]), size: /Page size:\s+([\d.]+) x ([\d.]+)/.exec(info)?.slice(1).map(Number) };
  };

  it('"Sangrias e Despesas" holds both headings, the date line, two 30-row tables and the foot', () => {
    expect(pageSize('sangria-e-despesa.pdf')).toEqual({ pages: 1, size: [595.32, 841.92] });
    const [page] = pdfPages(publicFile('sangria-e-despesa.pdf'));
    expect(page).toMatch(/SANGRIAS DIÁRIA\s+DESPESAS/);
    expect(page).toContain('DATA:');
    expect(page.match(/Nº\s+VALOR\s+NOME\s+ASSINAT\.\s+Nº\s+VALOR\s+NOME\s+ASSINAT\./g)).toHaveLength(1);
    for (let row = 1; row <= 30; row++) expect(page).toMatch(new RegExp(`^\\s*${row}\\s+${row}\\s*$`, 'm'));
    expect(page).toMatch(/Conferido por:\s+Valor:/);
  });

  it('"Fechamento de Caixa" holds the title, identification, card tables, totals and signatures', () => {
    const { pages, size } = pageSize('fechamento-geral-caixa.pdf');
    expect(pages).toBe(1);
    expect(size?.[0]).toBeCloseTo(595.28, 1);
    expect(size?.[1]).toBeCloseTo(841.89, 1);
    const text = pdfPages(publicFile('fechamento-geral-caixa.pdf'))[0].replace(/\s+/g, ' ');
    const inOrder = [
      'FECHAMENTO GERAL DE CAIXA', 'DATA:', 'LOJA', 'OPERADORA', 'CAIXA', 'CÓD. OP.', 'CARTÕES TERMINAL REDE',
      'CRÉDITO', 'DÉBITO', 'MASTERCARD', 'MAESTRO', 'VISA', 'VISA ELECTRON', 'CRED SYSTEM', 'ELO', 'DINERS CLUB',
      'OUTROS', 'HIPERCARD', 'RECEBIMENTOS', 'À VISTA', 'PIX POS', 'ELO', 'PIX QR CODE', 'AMERICAN EXPRESS',
      'TOTAL CARTÃO TERMINAL REDE', 'TOTAL DE CARTÕES', 'DEVOLUÇÃO', 'DINHEIRO', 'TOTAL GERAL (-) VALOR DA TX',
      'TOTAL DO X', 'QUEBRA DE CAIXA', 'ASSINATURA DA OPERADORA DE CAIXA', 'ASSINATURA DA FRENTE DE CAIXA',
    ];
    let from = 0;
    for (const label of inOrder) {
      const at = text.indexOf(label, from);
      expect(at, label).toBeGreaterThanOrEqual(0);
      from = at + label.length;
    }
  });
});
