import { describe, expect, it } from 'vitest';
import { employeeReference, normalizeWarningReason, offenceDates, offenceDatesText, warningParagraphs, DEFAULT_WARNING_REASON } from './warning';

describe('normalizeWarningReason', () => {
  it.each([
    ['default reason, male', DEFAULT_WARNING_REASON, 'Masculino', 'o colaborador mencionado falta injustificada, sem apresentação de justificativa válida'],
    ['opening formula and "na data informada", female', 'Foi constatado que o funcionário faltou ao trabalho na data informada.', 'Feminino', 'a colaboradora mencionada faltou ao trabalho'],
    ['reference already there stands once (male)', 'O colaborador mencionado chegou atrasado', 'Masculino', 'o colaborador mencionado chegou atrasado'],
    ['reference already there stands once (female)', 'A colaboradora mencionada chegou atrasada', 'Feminino', 'a colaboradora mencionada chegou atrasada'],
    ['every mention replaced, reference leads', 'faltou e o funcionário não avisou', 'Masculino', 'o colaborador mencionado faltou e o colaborador mencionado não avisou'],
    ['written for the other gender: the person decides', 'Constatou-se que: a funcionária mencionada faltou', 'Masculino', 'o colaborador mencionado faltou'],
    ['"a pessoa mencionada"', 'A pessoa mencionada deixou o posto', 'Masculino', 'o colaborador mencionado deixou o posto'],
    ['white space, full stops, "na data informada," with its comma', '  Ocorreu   que,  na data informada, um colaborador saiu mais cedo...  ', 'Feminino', 'a colaboradora mencionada saiu mais cedo'],
    ['"ocorreu" alone; no gender counts as male', 'Ocorreu: uma funcionária discutiu com um cliente', '', 'o colaborador mencionado discutiu com um cliente'],
    ['a longer word is no mention ("para funcionários")', 'entregou o uniforme para funcionários novos', 'Feminino', 'a colaboradora mencionada entregou o uniforme para funcionários novos'],
    ['"ocorreu" inside a word is no opening', 'Ocorreuzinho atrasou', 'Masculino', 'o colaborador mencionado ocorreuzinho atrasou'],
  ])('%s', (_case, reason, gender, expected) => {
    expect(normalizeWarningReason(reason, gender as never)).toBe(expected);
  });
});

describe('employeeReference', () => {
  it.each([
    ['Funcionário mencionado, chegou tarde', 'Feminino', 'a colaboradora mencionada chegou tarde'],
    ['a pessoa mencionada: o colaborador mencionado saiu', 'Masculino', 'o colaborador mencionado saiu'],
    ['   ', 'Feminino', 'a colaboradora mencionada'],
    [undefined, undefined, 'o colaborador mencionado'],
    ['Saiu sem avisar', 'Masculino', 'o colaborador mencionado saiu sem avisar'],
  ])('%j (%s)', (text, gender, expected) => {
    expect(employeeReference(text, gender as never)).toBe(expected);
  });
});

describe('offence dates', () => {
  it('drops empty entries and duplicates and sorts the rest', () => {
    expect(offenceDates(['2026-03-12', '2026-03-10', '', '2026-03-10'])).toEqual(['2026-03-10', '2026-03-12']);
  });

  it.each([
    [['2026-03-05'], 'no dia 05 de março de 2026'],
    [['2026-03-10', '2026-03-12'], 'nos dias 10 de março de 2026 e 12 de março de 2026'],
    [['2026-02-27', '2026-03-01', '2026-03-02'], 'nos dias 27 de fevereiro de 2026, 01 de março de 2026 e 02 de março de 2026'],
  ])('%j → %s', (dates, text) => {
    expect(offenceDatesText(dates)).toBe(text);
  });

  it('puts the dates and the reason into the first paragraph', () => {
    const [first] = warningParagraphs(['2026-03-05'], normalizeWarningReason(DEFAULT_WARNING_REASON, 'Masculino'));
    expect(first).toBe(
      'Vimos, pelo presente, aplicar-lhe advertência disciplinar, pois foi apurado que, no dia 05 de março de 2026, o colaborador mencionado falta injustificada, sem apresentação de justificativa válida. Tal conduta representa descumprimento das obrigações inerentes ao contrato de trabalho e poderá caracterizar desídia no desempenho das funções, na forma do art. 482, letra “e”, da Consolidação das Leis do Trabalho (CLT).',
    );
  });
});
