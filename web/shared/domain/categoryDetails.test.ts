// Clocks in São Paulo moved on 4 November 2018; day counts must not notice.
process.env.TZ = 'America/Sao_Paulo';

import { describe, expect, it } from 'vitest';
import type { Employee } from './records';
import {
  categoryDetail, detailKindOf, experienceCountdown, noticeCountdown, settlementCountdown, tenureText,
} from './categoryDetails';

const base: Employee = { id: 1, employee: 'Ana Souza', role: 'Caixa', store: 'Centro', hiredAt: '2025-03-10' };

describe('detailKindOf', () => {
  it.each([
    ['Experiências que encerram em Abril de 2025', 'experience'],
    ['Funcionários cumprindo aviso', 'notice'],
    ['Funcionários de férias', 'vacation'],
    ['Rescisões pendentes de acerto em Abril de 2025', 'settlement'],
    ['Funcionários críticos', 'tenure'],
    ['Funcionários sem carteira assinada', 'unregistered'],
    ['Recargas em atraso', 'transit'],
    ['Composição do valor previsto', 'transit'],
    ['Funcionários com vale-transporte', 'transit'],
    ['Funcionários ativos', 'default'],
  ])('%j shows the %s detail', (title, kind) => {
    expect(detailKindOf(title)).toBe(kind);
  });
});

describe('countdowns', () => {
  it.each([
    [5, 'Faltam 5 dias', 'amber'],
    [3, 'Faltam 3 dias', 'red'],
    [1, 'Falta 1 dia', 'red'],
    [0, 'Vence hoje', 'red'],
    [-2, 'Venceu há 2 dia(s)', 'red'],
  ])('experience %i days: %j', (d, text, tone) => {
    expect(experienceCountdown(d)).toMatchObject({ text, tone });
  });

  it.each([
    [0, 'Termina hoje', 'red'],
    [-1, 'Aviso encerrado', 'red'],
    [10, 'Faltam 10 dias', 'amber'],
  ])('notice %i days: %j', (d, text, tone) => {
    expect(noticeCountdown(d)).toMatchObject({ text, tone });
  });

  it.each([
    [2, 'Faltam 2 dias para o acerto', 'amber'],
    [0, 'Acerto vence hoje', 'amber'],
    [-1, 'Acerto atrasado há 1 dia(s)', 'red'],
  ])('settlement %i days: %j', (d, text, tone) => {
    expect(settlementCountdown(d)).toMatchObject({ text, tone });
  });
});

describe('categoryDetail', () => {
  it('counts the experience deadline of the month as a countdown', () => {
    expect(categoryDetail('experience', base, '2025-04-08')).toMatchObject({
      stage: 'Fim dos primeiros 30 dias',
      lines: ['Vencimento: 08/04/2025'],
      countdown: { text: 'Vence hoje' },
    });
  });

  it('counts calendar days across a daylight-saving change', () => {
    // São Paulo and many zones changed clocks around these dates in earlier years.
    const e = { ...base, terminationDate: '2018-10-30' };
    expect(categoryDetail('settlement', e, '2018-11-04')).toMatchObject({
      lines: ['Desligamento: 30/10/2018', 'Acerto até: 09/11/2018'],
      countdown: { text: 'Faltam 5 dias para o acerto' },
    });
  });

  it('falls back to the default detail when the kind has no data', () => {
    expect(categoryDetail('settlement', base, '2025-04-01')).toMatchObject({ kind: 'default', status: 'Ativo' });
    expect(categoryDetail('vacation', base, '2025-04-01', [])).toMatchObject({ kind: 'default' });
  });

  it('shows the vacation that covers today', () => {
    const occ = [
      { id: 1, employeeId: 1, type: 'Férias' as const, date: '2025-01-01', endDate: '2025-01-10' },
      { id: 2, employeeId: 1, type: 'Férias' as const, date: '2025-04-01', endDate: '2025-04-20' },
    ];
    expect(categoryDetail('vacation', base, '2025-04-05', occ)).toMatchObject({ lines: ['Início: 01/04/2025', 'Término: 20/04/2025'] });
  });
});

describe('tenureText', () => {
  it.each([
    [{ hiredAt: '2025-01-01' }, '2025-03-01', '59 dia(s) · Em experiência'],
    [{ hiredAt: '2025-01-01', formalEmployment: false }, '2025-01-31', '1 mês e 0 dia(s)'],
    [{ hiredAt: '2024-01-01' }, '2024-07-01', '6 meses e 2 dia(s)'],
    [{ hiredAt: '2022-01-01' }, '2024-01-02', '2 anos e 1 dia(s)'],
    [{ hiredAt: '2025-05-01' }, '2025-04-01', '0 dia(s) · Em experiência'],
  ])('%o on %s reads %j', (fields, today, text) => {
    expect(tenureText({ ...base, ...fields }, today)).toBe(text);
  });
});
