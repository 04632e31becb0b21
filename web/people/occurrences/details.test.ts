import { describe, expect, it } from 'vitest';
import { formatShortDate } from '../../shared/domain/format';
import { categoryDetail, tableDetail } from './details';
import { occurrence } from './testRecords';

const d = (date: string) => formatShortDate(date);

describe('occurrence details', () => {
  it.each([
    [occurrence(1, 'Falta', '2026-03-05'), 'Falta registrada nesta data', 'Falta registrada nesta data'],
    [occurrence(1, 'Atestado', '2026-03-05'), '1 dia(s) de atestado', '1 dia(s) de atestado'],
    [occurrence(1, 'Atestado', '2026-03-05', { days: 4 }), '4 dia(s) de atestado', '4 dia(s) de atestado'],
    [occurrence(1, 'Atraso', '2026-03-05', { hours: 1, minutes: 30 }), '1h 30min de atraso', '1h 30min'],
    [occurrence(1, 'Atraso', '2026-03-05'), '0h 0min de atraso', '0h 0min'],
    [occurrence(1, 'Aviso', '2026-03-05', { endDate: '2026-04-04' }), `Até ${d('2026-04-04')}`, `De ${d('2026-03-05')} até ${d('2026-04-04')}`],
    [occurrence(1, 'Aviso', '2026-03-05'), 'Até data não informada', `De ${d('2026-03-05')} até data não informada`],
    [occurrence(1, 'Férias', '2026-03-05', { endDate: '2026-03-19' }), `De ${d('2026-03-05')} até ${d('2026-03-19')}`, `De ${d('2026-03-05')} até ${d('2026-03-19')}`],
    [occurrence(1, 'Feriado trabalhado', '2026-04-21'), `Trabalhou no feriado de ${d('2026-04-21')}`, `Trabalhou no feriado de ${d('2026-04-21')}`],
    [occurrence(1, 'Vale', '2026-03-05', { amount: 1234.5 }), `Descontar vale R$\u00a01.234,50 do dia ${d('2026-03-05')}`, `Descontar vale R$\u00a01.234,50 do dia ${d('2026-03-05')}`],
  ])('%o', (o, table, category) => {
    expect(tableDetail(o)).toBe(table);
    expect(categoryDetail(o)).toBe(category);
  });
});
