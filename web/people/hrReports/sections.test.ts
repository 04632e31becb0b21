import { describe, expect, it } from 'vitest';
import type { Employee, Occurrence } from '../../shared/domain/records';
import { employee, occurrence } from '../occurrences/testRecords';
import {
  buildSections, groupRows, listedChoice, recordCount, remainingDays, storeLabel, storeList, toggleChoice, touchesRange,
  type HrReportType, type SectionInput,
} from './sections';

const TODAY = '2026-03-16';
const MARCH = { start: '2026-03-01', end: '2026-03-31' };

function sections(fields: Partial<SectionInput>) {
  const input: SectionInput = {
    employees: [], occurrences: [], range: MARCH, stores: ['Loja Centro', 'Loja Sul'], types: ['Completo'], today: TODAY, ...fields,
  };
  return buildSections(input);
}
const only = (fields: Partial<SectionInput>) => sections(fields)[0];
const names = (fields: Partial<SectionInput>, column = 1) => only(fields).rows.map((r) => r.values[column]);

describe('intervals and the range', () => {
  it.each([
    ['ends on the first day', '2026-02-20', '2026-03-01', true],
    ['starts on the last day', '2026-03-31', '2026-04-10', true],
    ['spans the whole range', '2026-02-01', '2026-05-01', true],
    ['ends the day before', '2026-02-01', '2026-02-28', false],
    ['a single day inside', '2026-03-10', undefined, true],
    ['a single day after', '2026-04-01', undefined, false],
    ['no first day', undefined, '2026-03-10', false],
  ])('%s', (_, first, last, expected) => {
    expect(touchesRange(first, last, MARCH)).toBe(expected);
  });

  it.each([
    ['2026-03-16', 0],
    ['2026-03-20', 4],
    ['2026-03-15', 'Encerrada'],
  ])('remaining days to %s', (last, expected) => {
    expect(remainingDays(TODAY, last, 'Encerrada')).toBe(expected);
  });
});

describe('store choice', () => {
  const list = ['Loja Centro', 'Loja Norte', 'Loja Sul'];
  it.each([
    [['Loja Sul', 'Loja Centro', 'Loja Norte'], 'Todas as lojas'],
    [['Loja Sul', 'Loja Centro'], 'Loja Sul, Loja Centro'],
    // A chosen store that left the list neither counts towards "all" nor is printed.
    [['Loja Sul', 'Loja Antiga', 'Loja Centro'], 'Loja Sul, Loja Centro'],
    [['Loja Antiga', 'Loja Centro', 'Loja Norte', 'Loja Sul'], 'Todas as lojas'],
    [[], ''],
  ])('%j is labelled %j', (chosen, label) => {
    expect(storeLabel(chosen, list)).toBe(label);
  });

  it('lists stores in code-unit order and keeps the listed choice in order of choice', () => {
    expect(storeList([employee(1, { store: 'loja b' }), employee(2, { store: 'Loja A' }), employee(4, { store: 'Loja A' })]))
      .toEqual(['Loja A', 'loja b']);
    // Employees without a store stay reachable.
    expect(storeList([employee(1, { store: 'Loja A' }), employee(3, { store: '' })])).toEqual(['', 'Loja A']);
    expect(storeLabel(['', 'Loja A'], ['', 'Loja A', 'Loja B'])).toBe('Sem loja, Loja A');
    expect(listedChoice(['Loja Sul', 'Loja X', 'Loja Centro'], list)).toEqual(['Loja Sul', 'Loja Centro']);
  });

  it('ticking appends at the end, unticking removes', () => {
    const chosen = toggleChoice(toggleChoice<HrReportType>([], 'Vales', true), 'Faltas', true);
    expect(chosen).toEqual(['Vales', 'Faltas']);
    expect(toggleChoice(chosen, 'Vales', false)).toEqual(['Faltas']);
    expect(toggleChoice(chosen, 'Vales', true)).toEqual(['Faltas', 'Vales']);
  });
});

describe('occurrence sections', () => {
  const ana = employee(1, { employee: 'Ana Souza' });
  const bia = employee(2, { employee: 'Bia Rocha', store: '' });

  it('lists vacations begun in the previous month under their first day, with every detail text', () => {
    const items: Occurrence[] = [
      occurrence(1, 'Férias', '2026-02-28', { endDate: '2026-03-05' }),
      occurrence(1, 'Falta', '2026-03-02'),
      occurrence(1, 'Atestado', '2026-03-03'),
      occurrence(1, 'Atraso', '2026-03-04', { minutes: 20 }),
      occurrence(1, 'Aviso', '2026-03-05'),
      occurrence(1, 'Feriado trabalhado', '2026-03-06'),
      occurrence(1, 'Vale', '2026-03-07', { amount: 80.5 }),
      occurrence(1, 'Falta', '2026-04-01'),
    ];
    const [complete, vacations] = sections({ employees: [ana], occurrences: items, types: ['Completo', 'Férias'] });
    expect(complete.headers).toEqual(['Data', 'Funcionário', 'Loja', 'Tipo', 'Detalhe']);
    expect(complete.rows.map((r) => r.values)).toEqual([
      ['28/02/2026', 'Ana Souza', 'Loja Centro', 'Férias', 'De 28/02/2026 até 05/03/2026'],
      ['02/03/2026', 'Ana Souza', 'Loja Centro', 'Falta', 'Falta registrada nesta data'],
      ['03/03/2026', 'Ana Souza', 'Loja Centro', 'Atestado', '1 dia(s)'],
      ['04/03/2026', 'Ana Souza', 'Loja Centro', 'Atraso', '0h 20min'],
      ['05/03/2026', 'Ana Souza', 'Loja Centro', 'Aviso', 'Até -'],
      ['06/03/2026', 'Ana Souza', 'Loja Centro', 'Feriado trabalhado', 'Trabalhou no feriado de 06/03/2026'],
      ['07/03/2026', 'Ana Souza', 'Loja Centro', 'Vale', 'Descontar vale R$\u00a080,50 do dia 07/03/2026'],
    ]);
    expect(vacations.rows.map((r) => r.values[0])).toEqual(['28/02/2026']);
  });

  it('keeps the recorded order and shows "-" for an employee without store', () => {
    const items = [occurrence(2, 'Falta', '2026-03-20'), occurrence(1, 'Falta', '2026-03-02')];
    const rows = only({ employees: [ana, bia], occurrences: items, stores: ['Loja Centro', ''] }).rows;
    expect(rows.map((r) => r.values.slice(0, 3))).toEqual([['20/03/2026', 'Bia Rocha', '-'], ['02/03/2026', 'Ana Souza', 'Loja Centro']]);
  });

  it('counts a record without any store key like one with an empty store', () => {
    const { store: _, ...rest } = employee(5, { employee: 'Edu Paz' });
    const withoutKey = rest as Employee;
    const items = [occurrence(5, 'Falta', '2026-03-10')];
    expect(storeList([withoutKey])).toEqual(['']);
    const [complete, staff] = sections({ employees: [withoutKey], occurrences: items, stores: [''], types: ['Completo', 'Dados dos funcionários'] });
    expect(complete.rows.map((r) => r.values.slice(0, 3))).toEqual([['10/03/2026', 'Edu Paz', '-']]);
    expect(staff.rows.map((r) => r.values[0])).toEqual(['Edu Paz']);
  });

  it('lists whoever was employed during the range, not who is employed today', () => {
    const leftLastWeek = employee(3, { employee: 'Caio Reis', terminationDate: '2026-03-09', active: false, employmentStatus: 'Desligado' });
    const hiredInApril = employee(4, { employee: 'Duda Melo', hiredAt: '2026-04-02' });
    const items = [occurrence(3, 'Falta', '2026-02-10'), occurrence(4, 'Falta', '2026-02-11'), occurrence(3, 'Falta', '2026-04-10')];
    const february = { start: '2026-02-01', end: '2026-02-28' };
    expect(names({ employees: [leftLastWeek, hiredInApril], occurrences: items, range: february })).toEqual(['Caio Reis']);
    expect(names({ employees: [leftLastWeek], occurrences: items, range: { start: '2026-04-01', end: '2026-04-30' } })).toEqual([]);
  });

  it('follows the order in which the types were chosen', () => {
    const chosen: HrReportType[] = ['Vales', 'Faltas', 'Dados dos funcionários'];
    expect(sections({ types: chosen }).map((s) => s.type)).toEqual(chosen);
  });

  it('leaves out stores that are not chosen', () => {
    const sul = employee(5, { employee: 'Eva Sul', store: 'Loja Sul' });
    const items = [occurrence(1, 'Falta', '2026-03-02'), occurrence(5, 'Falta', '2026-03-03')];
    expect(names({ employees: [ana, sul], occurrences: items, stores: ['Loja Sul'] })).toEqual(['Eva Sul']);
  });
});

describe('accounting section', () => {
  const staff: Employee[] = [
    employee(1, { employee: 'Bruno Lima', receivesTransit: true }),
    employee(2, { employee: 'Álvaro Dias', receivesTransit: false }),
    employee(3, { employee: 'Carla Reis', formalEmployment: false, receivesTransit: true }),
    employee(4, { employee: 'Davi Melo', receivesCostAssistance: true }),
    employee(5, { employee: 'Elisa Prado', receivesTransit: false }),
  ];
  const items = [
    occurrence(2, 'Vale', '2026-03-10', { amount: 50 }),
    occurrence(2, 'Falta', '2026-03-03'),
    occurrence(3, 'Falta', '2026-03-04'),
    occurrence(4, 'Atestado', '2026-03-05', { days: 2 }),
    occurrence(5, 'Atraso', '2026-03-06', { hours: 1 }),
    occurrence(4, 'Feriado trabalhado', '2026-03-07'),
  ];

  it('groups payroll occurrences and one transit deduction per employee, sorted by name', () => {
    const section = only({ employees: staff, occurrences: items, types: ['Contabilidade'] });
    expect(section.headers).toEqual(['Radar', 'Funcionário', 'Data', 'Detalhe']);
    expect(section.rows.map((r) => r.values)).toEqual([
      ['VALES', 'Álvaro Dias', '10/03/2026', 'Descontar vale R$\u00a050,00 do dia 10/03/2026'],
      ['FALTAS', 'Álvaro Dias', '03/03/2026', 'Falta registrada'],
      ['PASSAGENS', 'Bruno Lima', '', 'Descontar passagem'],
      ['ATESTADOS', 'Davi Melo', '05/03/2026', '2 dia(s)'],
      ['FERIADOS TRABALHADOS', 'Davi Melo', '07/03/2026', 'Feriado trabalhado'],
    ]);
    expect(groupRows(section, 'FALTAS')).toEqual([['Álvaro Dias', '03/03/2026', 'Falta registrada']]);
  });

  it('has exactly one "PASSAGENS" row for a range of three months without occurrences', () => {
    const section = only({ employees: [staff[0]], types: ['Contabilidade'], range: { start: '2026-01-01', end: '2026-03-31' } });
    expect(section.rows.map((r) => r.values)).toEqual([['PASSAGENS', 'Bruno Lima', '', 'Descontar passagem']]);
  });
});

describe('experience, notice and termination sections', () => {
  it('counts the days left of an experience and closes it once past', () => {
    const staff = [
      employee(1, { employee: 'Hoje', hiredAt: '2025-12-17' }), // ends 2026-03-16
      employee(2, { employee: 'Ontem', hiredAt: '2025-12-16', cpf: '123.456.789-00' }), // ends 2026-03-15
      employee(3, { employee: 'Sem carteira', hiredAt: '2025-12-20', formalEmployment: false }),
      employee(4, { employee: 'Antiga', hiredAt: '2025-01-01' }),
    ];
    const section = only({ employees: staff, types: ['Período de experiência'] });
    expect(section.rows.map((r) => r.values)).toEqual([
      ['Hoje', '-', 'Operador de caixa', 'Loja Centro', '17/12/2025', '16/03/2026', 0],
      ['Ontem', '123.456.789-00', 'Operador de caixa', 'Loja Centro', '16/12/2025', '15/03/2026', 'Encerrada'],
    ]);
  });

  it('lists own notices first (terminated included), then notice occurrences of others', () => {
    const staff = [
      employee(1, { employee: 'Próprio', noticeStart: '2026-02-14', noticeEnd: '2026-03-15', terminationDate: '2026-03-15' }),
      employee(2, { employee: 'Ocorrência' }),
      employee(3, { employee: 'Fora', noticeStart: '2026-01-01', noticeEnd: '2026-01-30' }),
    ];
    const items = [
      occurrence(1, 'Aviso', '2026-03-01', { endDate: '2026-03-30' }), // already listed by the own notice
      occurrence(2, 'Aviso', '2026-03-10', { endDate: '2026-04-08' }),
      occurrence(2, 'Aviso', '2026-03-11'), // without end date
    ];
    const section = only({ employees: staff, occurrences: items, types: ['Cumprindo aviso'] });
    expect(section.rows.map((r) => [r.values[0], r.values[4], r.values[5], r.values[6]])).toEqual([
      ['Próprio', '14/02/2026', '15/03/2026', 'Encerrado'],
      ['Ocorrência', '10/03/2026', '08/04/2026', 23],
    ]);
  });

  it('lists terminations in the range and inactive employees without a date, with the settlement deadline', () => {
    const staff = [
      employee(1, { employee: 'Março', terminationDate: '2026-03-25', hiredAt: '2024-05-02' }),
      employee(2, { employee: 'Fevereiro', terminationDate: '2026-02-27' }),
      employee(3, { employee: 'Sem data', active: false }),
      employee(4, { employee: 'Ativo' }),
    ];
    const section = only({ employees: staff, types: ['Funcionários desligados'] });
    expect(section.rows.map((r) => r.values)).toEqual([
      ['Março', '-', 'Operador de caixa', 'Loja Centro', '02/05/2024', '25/03/2026', '04/04/2026'],
      ['Sem data', '-', 'Operador de caixa', 'Loja Centro', '10/01/2024', '-', 'Não informado'],
    ]);
    const earlier = only({ employees: staff, types: ['Funcionários desligados'], range: { start: '2020-01-01', end: '2020-01-31' } });
    expect(earlier.rows.map((r) => r.values[0])).toEqual(['Sem data']);
  });

  it('writes the staff data with situation, labour card and benefit', () => {
    const staff = [
      employee(1, { employee: 'Um', birthDate: '1990-04-05', receivesCostAssistance: true, receivesTransit: false }),
      employee(2, { employee: 'Dois', formalEmployment: false, receivesTransit: false, employmentStatus: 'Ativo' }),
      employee(3, { employee: 'Três' }),
    ];
    const section = only({ employees: staff, types: ['Dados dos funcionários'] });
    expect(section.rows.map((r) => r.values)).toEqual([
      ['Um', '-', '05/04/1990', '10/01/2024', 'Operador de caixa', 'Loja Centro', 'Ativo', 'Assinada', 'Ajuda de custo'],
      ['Dois', '-', '-', '10/01/2024', 'Operador de caixa', 'Loja Centro', 'Ativo', 'Sem carteira', 'Sem vale-transporte'],
      ['Três', '-', '-', '10/01/2024', 'Operador de caixa', 'Loja Centro', 'Ativo', 'Assinada', 'Vale-transporte'],
    ]);
    expect(recordCount(sections({ employees: staff, types: ['Dados dos funcionários', 'Completo', 'Dados dos funcionários'] }))).toBe(6);
  });
});
