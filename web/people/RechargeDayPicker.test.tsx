// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import { RechargeDayPicker } from './RechargeDayPicker';

afterEach(cleanup);

const dayButton = (day: number) => screen.getByRole('button', { name: new RegExp(`^${day}$`) }) as HTMLButtonElement;

describe('RechargeDayPicker', () => {
  it.each([
    ['a full day that is not chosen', 'Centro', 3, true, 'Dia lotado'],
    ['a full day that is the chosen one', 'Centro', 5, false, '0 vaga(s) disponível(is)'],
    ['any day while no store is chosen', '', 3, false, 'Selecione primeiro uma loja'],
  ])('%s', (_label, store, selected, disabled, title) => {
    render(<RechargeDayPicker selected={selected} store={store} onSelect={() => {}} occupancy={(d) => (d === 5 ? 2 : d === 6 ? 1 : 0)} />);
    expect(dayButton(5).disabled).toBe(disabled);
    expect(dayButton(5).title).toBe(title);
  });

  it('tells the free places of a day with one person', () => {
    render(<RechargeDayPicker selected={1} store="Centro" onSelect={() => {}} occupancy={(d) => (d === 6 ? 1 : 0)} />);
    expect(dayButton(6).title).toBe('1 vaga(s) disponível(is)');
    expect(screen.getByText('Selecionado: dia 01')).toBeTruthy();
  });
});
