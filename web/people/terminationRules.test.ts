import { describe, expect, it } from 'vitest';
import type { Employee } from '../shared/domain/records';
import { experienceTermination, noticeEndFor } from './terminationRules';

const hired: Employee = { id: 1, employee: 'Ana', role: 'Caixa', store: 'Centro', hiredAt: '2025-01-01' };

describe('experienceTermination', () => {
  it.each([
    ['2025-01-30', 'Desligamento no período inicial de 30 dias'],
    ['2025-01-31', 'Desligamento durante a prorrogação de 60 dias'],
    ['2025-03-31', 'Desligamento durante a prorrogação de 60 dias'],
    ['2024-12-01', 'Desligamento no período inicial de 30 dias'],
  ])('termination on %s: %s', (date, verdict) => {
    expect(experienceTermination(hired, date)).toMatchObject({ verdict, first: '2025-01-30', extension: '2025-03-31' });
  });

  it.each([
    ['after the extension', hired, '2025-04-01'],
    ['without formal employment', { ...hired, formalEmployment: false }, '2025-01-10'],
    ['without admission date', { ...hired, hiredAt: '' }, '2025-01-10'],
  ])('offers the notice %s', (_label, employee, date) => {
    expect(experienceTermination(employee, date)).toBeNull();
  });
});

it.each([
  ['2025-05-10', '2025-06-09'],
  ['2025-02-15', '2025-03-17'],
])('a notice from %s ends on %s', (start, end) => {
  expect(noticeEndFor(start)).toBe(end);
});
