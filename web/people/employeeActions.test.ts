import { describe, expect, it } from 'vitest';
import type { Employee } from '../shared/domain/records';
import { dismissInList, restoreInList, saveEmployeeInList, toggleCriticalInList } from './employeeActions';
import { isTerminated, isTerminationPending } from '../shared/domain/termination';

const ana: Employee = { id: 1, employee: 'Ana', role: 'Caixa', store: 'Centro', hiredAt: '2024-01-01', experienceCritical: true, terminationSettlementPaidAt: '2024-01-01' };
const rui: Employee = { id: 2, employee: 'Rui', role: 'Repositor', store: 'Centro', hiredAt: '2024-01-01' };

describe('saveEmployeeInList', () => {
  it('replaces an edited record in its place and puts a new one first', () => {
    const edited = { ...rui, employee: 'Rui Lima' };
    expect(saveEmployeeInList([ana, rui], edited, rui).map((e) => e.employee)).toEqual(['Ana', 'Rui Lima']);
    expect(saveEmployeeInList([ana], rui, null).map((e) => e.id)).toEqual([2, 1]);
  });

  it('keeps what another computer changed while the form was open and lays the form\'s own changes over it', () => {
    // Opened as `rui`; meanwhile the merge marked him critical and moved his store.
    const now = { ...rui, experienceCritical: true, store: 'Norte', phone: '1199' };
    const edited = { ...rui, employee: 'Rui Lima', store: 'Sul', hiredAt: '2024-01-01' };
    expect(saveEmployeeInList([ana, now], edited, rui)[1]).toEqual({ ...now, employee: 'Rui Lima', store: 'Sul' });
    // A field the form emptied out is gone from the saved record.
    const { hiredAt: _h, ...withoutHire } = rui;
    expect(saveEmployeeInList([now], withoutHire as Employee, rui)[0]).not.toHaveProperty('hiredAt');
  });
});

describe('termination', () => {
  it.each([
    ['before noon of the day', new Date(2025, 4, 10, 11, 59), true, 'Ativo'],
    ['after noon of the day', new Date(2025, 4, 10, 12, 1), false, 'Desligado'],
  ])('dated today and confirmed %s', (_label, now, active, status) => {
    const [e] = dismissInList([ana], ana, '2025-05-10', false, '', '', now);
    expect(e).toMatchObject({ terminationDate: '2025-05-10', active, employmentStatus: status, noticeStart: '', noticeEnd: '', experienceCritical: false });
    expect('terminationSettlementPaidAt' in e).toBe(false);
    expect(isTerminated(e, '2025-05-10')).toBe(true);
  });

  it('keeps the notice dates and leaves the other records alone', () => {
    const list = dismissInList([ana, rui], rui, '2025-05-10', true, '2025-05-10', '2025-06-09', new Date(2025, 4, 1));
    expect(list[0]).toBe(ana);
    expect(list[1]).toMatchObject({ noticeStart: '2025-05-10', noticeEnd: '2025-06-09', active: true });
    expect(isTerminationPending(list[1], '2025-05-09')).toBe(true);
    expect(isTerminated(list[1], '2025-05-09')).toBe(false);
  });

  it('revert clears the dates and the paid settlement but not the flag', () => {
    const terminated = { ...ana, terminationDate: '2025-05-10', noticeStart: 'a', noticeEnd: 'b', active: false, employmentStatus: 'Desligado' as const };
    const [e] = restoreInList([terminated], terminated);
    expect(e).toMatchObject({ active: true, employmentStatus: 'Ativo', terminationDate: '', noticeStart: '', noticeEnd: '', experienceCritical: true });
    expect('terminationSettlementPaidAt' in e).toBe(false);
    expect(isTerminated(e, '2030-01-01')).toBe(false);
  });

  it('toggles the critical flag of one record', () => {
    expect(toggleCriticalInList([ana, rui], rui).map((e) => e.experienceCritical === true)).toEqual([true, true]);
  });
});

describe('isTerminated without a date', () => {
  it.each([
    [{ active: false }, true],
    [{ employmentStatus: 'Desligado' }, true],
    [{}, false],
    [{ active: false, terminationDate: '2099-01-01' }, false],
  ])('%o', (fields, terminated) => {
    expect(isTerminated({ ...rui, ...(fields as Partial<Employee>) }, '2025-01-01')).toBe(terminated);
  });
});
