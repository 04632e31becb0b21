import { describe, expect, it } from 'vitest';
import { KEYS } from '../storage';
import { layOver, mergeFromOtherTab, partsOf } from './tabSharing';
import type { StateSlices } from './stateSync';
import type { Employee } from '../../shared/domain/records';
import { emptySlices } from './testSupport';

const ana: Employee = { id: 1, employee: 'Ana Souza', role: 'Caixa', store: 'Centro', hiredAt: '2025-01-10' };
const slices = (over: Partial<StateSlices> = {}): StateSlices => ({
  ...emptySlices(), employees: [ana], stores: ['Centro'], positions: ['Caixa'], ...over,
});

describe('another tab\'s write', () => {
  it.each<[string, Partial<StateSlices>, Partial<StateSlices>, Partial<StateSlices>, string[]]>([
    ['without changes here takes the other tab\'s value', {}, { positions: ['Caixa', 'Fiscal'] }, { positions: ['Caixa', 'Fiscal'] }, []],
    ['keeps this tab\'s additions beside the other tab\'s', { positions: ['Caixa', 'Gerente'] }, { positions: ['Caixa', 'Fiscal'] }, { positions: ['Caixa', 'Fiscal', 'Gerente'] }, []],
    [
      'the same record changed in both keeps the other tab\'s and names this one',
      { employees: [{ ...ana, role: 'Gerente' }] }, { employees: [{ ...ana, role: 'Fiscal' }] }, { employees: [{ ...ana, role: 'Fiscal' }] },
      ['cadastro de Ana Souza'],
    ],
  ])('%s', (_case, here, there, expected, notApplied) => {
    const names = Object.keys(there) as (keyof StateSlices)[];
    const ancestor = Object.fromEntries(names.map((n) => [n, slices()[n]]));
    const result = mergeFromOtherTab(names, ancestor, slices(here), there);
    expect(result.slices).toEqual(expected);
    expect(result.notApplied).toEqual(notApplied);
  });

  it('a page\'s change computed from the list it showed keeps what a merge put in after that render', () => {
    // The page showed [Caixa] and adds Fiscal; meanwhile a merge brought Gerente in.
    expect(layOver('positions', ['Caixa'], ['Caixa', 'Fiscal'], ['Caixa', 'Gerente'], slices()).value).toEqual(['Caixa', 'Gerente', 'Fiscal']);
    // A removal made on the page still removes.
    expect(layOver('positions', ['Caixa', 'Fiscal'], ['Caixa'], ['Caixa', 'Fiscal', 'Gerente'], slices()).value).toEqual(['Caixa', 'Gerente']);
  });

  it('reads only the values this version writes under each key', () => {
    expect(partsOf(KEYS.db, { employees: [ana] })).toEqual({ employees: [ana], events: [] });
    expect(partsOf(KEYS.db, { rows: [] })).toBeNull();
    expect(partsOf(KEYS.companyCnpjs, ['x'])).toBeNull();
    expect(partsOf(KEYS.positions, ['Caixa'])).toEqual({ positions: ['Caixa'] });
    expect(partsOf(KEYS.theme, 'dark')).toBeNull();
  });
});
