import { describe, expect, it } from 'vitest';
import { ALERTS, buildOccurrence, initialForm, keepForNext, type OccurrenceForm } from './recordForm';
import { employee } from './testRecords';

const offered = [employee(7), employee(8)];
const form = (fields: Partial<OccurrenceForm>): OccurrenceForm => ({ ...initialForm('2026-03-16'), employeeId: '7', ...fields });

describe('buildOccurrence', () => {
  it.each<[string, Partial<OccurrenceForm>, object]>([
    ['Falta', {}, { type: 'Falta' }],
    ['Atestado', { type: 'Atestado', days: '3' }, { type: 'Atestado', days: 3 }],
    ['Atraso', { type: 'Atraso', hours: '1', minutes: '' }, { type: 'Atraso', hours: 1, minutes: 0 }],
    ['Atraso', { type: 'Atraso', hours: '', minutes: '45' }, { type: 'Atraso', hours: 0, minutes: 45 }],
    ['Atraso', { type: 'Atraso', hours: '0', minutes: '5' }, { type: 'Atraso', hours: 0, minutes: 5 }],
    ['Aviso', { type: 'Aviso', endDate: '2026-04-15' }, { type: 'Aviso', endDate: '2026-04-15' }],
    ['Férias', { type: 'Férias', endDate: '2026-03-30' }, { type: 'Férias', endDate: '2026-03-30' }],
    ['Feriado trabalhado', { type: 'Feriado trabalhado' }, { type: 'Feriado trabalhado' }],
    ['Vale', { type: 'Vale', amount: '1.234,50' }, { type: 'Vale', amount: 1234.5 }],
  ])('builds a %s with only the fields of its type', (_type, fields, expected) => {
    const result = buildOccurrence(form({ ...fields, days: fields.days ?? '9', hours: fields.hours ?? '9', amount: fields.amount ?? '9,00', endDate: fields.endDate ?? '' }), offered, 1_773_000_000_000);
    expect(result).toEqual({ record: { id: 1_773_000_000_000, employeeId: 7, date: '2026-03-16', note: '', ...expected } });
  });

  it.each<[string, Partial<OccurrenceForm>, string]>([
    ['no employee chosen', { employeeId: '' }, ALERTS.noEmployee],
    ['an employee the picker does not offer', { employeeId: '99' }, ALERTS.noEmployee],
    ['no date', { date: '' }, ALERTS.noEmployee],
    ['a sick note of 0 days', { type: 'Atestado', days: '0' }, ALERTS.noDays],
    ['a sick note without days', { type: 'Atestado', days: '' }, ALERTS.noDays],
    ['a sick note with unreadable days', { type: 'Atestado', days: 'x' }, ALERTS.noDays],
    ['an advance of zero', { type: 'Vale', amount: '0,00' }, ALERTS.noAmount],
    ['an advance without amount', { type: 'Vale', amount: '' }, ALERTS.noAmount],
    ['a late arrival without hours and minutes', { type: 'Atraso', hours: '', minutes: '' }, ALERTS.noDelay],
    ['a late arrival of 0 h 0 min', { type: 'Atraso', hours: '0', minutes: '0' }, ALERTS.noDelay],
    ['a late arrival of negative minutes', { type: 'Atraso', hours: '1', minutes: '-5' }, ALERTS.noDelay],
  ])('refuses %s', (_case, fields, alert) => {
    expect(buildOccurrence(form(fields), offered, 1)).toEqual({ alert });
  });

  it('checks the employee before the type', () => {
    expect(buildOccurrence(form({ employeeId: '', type: 'Vale', amount: '' }), offered, 1)).toEqual({ alert: ALERTS.noEmployee });
  });
});

it('keeps employee, date and type for the next record', () => {
  const filled = form({ type: 'Atraso', hours: '1', minutes: '5', days: '2', amount: '3,00', endDate: '2026-04-01' });
  expect(keepForNext(filled)).toEqual({ ...initialForm('2026-03-16'), employeeId: '7', type: 'Atraso' });
});
