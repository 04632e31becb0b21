import { describe, expect, it } from 'vitest';
import { pdfText } from './winAnsi';
import { loadPdfKit } from './pdfKit';
import { canReadPdf, pdfPages } from './testSupport';

describe('pdfText', () => {
  it.each([
    ['Conceição Araújo', 'Conceição Araújo'],
    ['Joa\u0303o Gonc\u0327alves', 'João Gonçalves'],
    ['Łukasz Ődön Ștefan', 'Lukasz Odön Stefan'],
    ['Loja “Centro” – 50% € …', 'Loja “Centro” – 50% € …'],
    ['R$\u00a01.234,56', 'R$\u00a01.234,56'],
    ['Turno\t12\u202fh', 'Turno 12 h'],
    ['李 Mei 😀', '? Mei ?'],
    [undefined, ''],
  ])('%j → %j', (input, output) => {
    expect(pdfText(input)).toBe(output);
  });
});

describe.skipIf(!canReadPdf)('documents drawn through the kit', () => {
  it('keep a line readable when it holds characters Helvetica lacks', async () => {
    const { createPdf, table } = await loadPdfKit();
    const doc = createPdf('landscape');
    doc.setFont('helvetica', 'normal');
    doc.setFontSize(11);
    doc.text('Funcionária Łucja Ștefănescu — vale', 14, 20);
    table(doc, { startY: 30, head: [['Funcionário', 'Observação']], body: [['Zoë 李 Souza', 'Atraso de 10\u202fmin']] });
    const [page] = pdfPages(doc.output('arraybuffer'));
    expect(page).toContain('Funcionária Lucja Stefanescu — vale');
    expect(page).toContain('Zoë ? Souza');
    expect(page).toContain('Atraso de 10 min');
  });
});
