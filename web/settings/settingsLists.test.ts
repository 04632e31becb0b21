import { describe, expect, it } from 'vitest';
import { addName, addStore, editCnpj, readSettingsTab, removeStore } from './settingsLists';

describe('addName', () => {
  it.each([
    [['Caixa'], '  Caixa ', ['Caixa']],
    [['Caixa'], 'caixa', ['Caixa', 'caixa']],
    [['Caixa'], '   ', ['Caixa']],
    [[], ' Gerente ', ['Gerente']],
  ])('%j + %j gives %j', (list, text, out) => {
    expect(addName(list, text)).toEqual(out);
  });
});

describe('stores', () => {
  it('a store added again only updates its CNPJ', () => {
    const first = addStore(['Centro'], { Centro: '11.111.111/1111-11' }, ' Centro ', '22.222.222/2222-22');
    expect(first).toEqual({ stores: ['Centro'], cnpjs: { Centro: '22.222.222/2222-22' } });
  });

  it('ignores a blank name and removes a store with its CNPJ', () => {
    expect(addStore(['A'], {}, '  ', '1').stores).toEqual(['A']);
    expect(removeStore(['A', 'B'], { A: '1', B: '2' }, 'A')).toEqual({ stores: ['B'], cnpjs: { B: '2' } });
  });

  it.each([
    [null, { Centro: '11' }],
    ['', { Centro: '' }],
    ['12345678000190', { Centro: '12.345.678/0001-90' }],
  ])('CNPJ prompt answer %j', (answer, out) => {
    expect(editCnpj({ Centro: '11' }, 'Centro', answer)).toEqual(out);
  });
});

it.each([
  ['perfis', 'perfis'],
  ['desligados', 'desligados'],
  ['qualquer', 'geral'],
  [null, 'geral'],
])('stored tab %j opens %s', (text, tab) => {
  expect(readSettingsTab(text)).toBe(tab);
});
