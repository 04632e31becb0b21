import { describe, expect, it } from 'vitest';
import { awaitingRows, calendarCells, historyLines, matchesTransitSearch, overviewFigures, priorityRows } from './pageRows';
import { planMonthRecharges } from './planning';
import { latestRechargeRows } from './personRows';
import { employee, event } from './testRecords';
import type { PlannedRecharge } from '../shared/domain/records';

const people = [
  employee({ id: 1, employee: 'Ana Souza', rechargeDate: '2026-01-02' }),
  employee({ id: 2, cpf: '222', employee: 'Bruno Lima', store: 'Norte', cardType: 'Ótimo', rechargeDate: '2026-01-10' }),
  employee({ id: 3, cpf: '333', employee: 'Carla Dias', rechargeDate: '2026-01-20' }),
  employee({ id: 4, cpf: '444', employee: 'Davi Reis', rechargeDate: '2026-01-05' }),
  employee({ id: 5, cpf: '555', employee: 'Eva Melo', rechargeDate: '2026-01-01' }),
];
const events = [
  event({ id: 10, employeeId: 4, completedDate: '2026-03-05', totalAmount: 50 }),
  event({ id: 11, employeeId: 5, scheduledDate: '2026-03-01', completedDate: '2026-03-03', totalAmount: 60 }),
];
const rows = planMonthRecharges(people, events, '2026-03', '2026-03-10');

describe('overview', () => {
  it('counts the person rows, the late and the upcoming ones and sums the amounts', () => {
    const f = overviewFigures(rows);
    expect(rows.map((r) => r.status)).toEqual(['Atrasado', 'Pendente', 'Próximo', 'Recarregado', 'Recarregado atrasado']);
    expect([f.people, f.late.map((r) => r.id), f.upcoming.map((r) => r.id)]).toEqual([5, [1], [3]]);
    expect(f.plannedTotal).toBeCloseTo(rows[0].amount + rows[1].amount + rows[2].amount + 50 + 60, 10);
    expect(overviewFigures([{ ...rows[0], amount: undefined } as unknown as PlannedRecharge]).plannedTotal).toBe(0);
  });

  it.each([
    ['Recarregado', '', [4]],
    ['Recarregado atrasado', '', [5]],
    ['Todos', 'NORTE', [2]],
    ['Todos', 'ótimo', [2]],
    ['Atrasado', 'bruno', []],
  ] as const)('status %s with search "%s"', (status, search, ids) => {
    expect(priorityRows(rows, search, status).map((r) => r.id)).toEqual(ids);
  });

  it('searches name, store and card type joined by spaces', () => {
    expect(matchesTransitSearch({ employee: 'Ana', store: 'Centro', cardType: 'Rodalto' }, 'ana centro')).toBe(true);
    expect(matchesTransitSearch({ employee: 'Ana', store: 'Centro', cardType: 'Rodalto' }, 'centro ana')).toBe(false);
  });
});

describe('history', () => {
  it('lists the events of the page employees only, newest first and then by id', () => {
    const list = historyLines(
      [
        event({ id: 1, employeeId: 1, completedDate: '2026-03-02' }),
        event({ id: 2, employeeId: 2, completedDate: '2026-03-09' }),
        event({ id: 3, employeeId: 1, completedDate: '2026-03-09' }),
        event({ id: 4, employeeId: 99, completedDate: '2026-03-20' }),
      ],
      people,
      '',
    );
    expect(list.map((l) => l.event.id)).toEqual([3, 2, 1]);
    expect(historyLines([event({ employeeId: 2 })], people, 'centro')).toEqual([]);
  });

  it('waits for every row without a recorded recharge, both records of one CPF included', () => {
    const twice = planMonthRecharges([employee({ id: 1 }), employee({ id: 7, employee: 'Ana S.' })], [], '2026-03', '2026-03-10');
    expect(awaitingRows(twice, '').map((r) => r.id)).toEqual([1, 7]);
    expect(latestRechargeRows(twice).map((r) => r.id)).toEqual([7]);
    expect(awaitingRows(rows, '').map((r) => r.id)).toEqual([1, 2, 3]);
  });
});

describe('calendar', () => {
  it.each([
    ['2026-03', 0, 31],
    ['2026-02', 0, 28],
    ['2026-04', 3, 30],
    ['2028-02', 2, 29],
  ])('%s starts after %i empty cells and has %i days', (month, leading, days) => {
    const grid = calendarCells(month, []);
    expect([grid.leading, grid.cells.length]).toEqual([leading, days]);
  });

  it('puts each person row on its planned day in plan order', () => {
    const grid = calendarCells('2026-03', rows);
    expect(grid.cells[0].rows.map((r) => r.id)).toEqual([5]);
    expect(grid.cells[1].rows.map((r) => r.id)).toEqual([1]);
    expect(grid.cells[9].rows.map((r) => r.id)).toEqual([2]);
  });
});
