// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { RechargeDayPicker, dayReached } from './RechargeDayPicker';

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

describe('recharge day by keyboard', () => {
  const full = (day: number) => day === 6 || day === 7;
  it.each([
    ['right', 5, 'ArrowRight', 8],
    ['left over the full days', 8, 'ArrowLeft', 5],
    ['down a week', 3, 'ArrowDown', 10],
    ['up past the first day stays', 3, 'ArrowUp', 3],
    ['down past the last day stays', 28, 'ArrowDown', 28],
    ['right on the last day stays', 30, 'ArrowRight', 30],
    ['home', 20, 'Home', 1],
    ['end', 2, 'End', 30],
    ['another key', 4, 'a', 4],
  ])('%s', (_case, from, key, expected) => {
    expect(dayReached(from, key, 30, full)).toBe(expected);
  });

  it('is one tab stop on the chosen day; the arrows move the focus and the stop, a click chooses', () => {
    const onSelect = vi.fn();
    render(<RechargeDayPicker selected={3} store="Centro" onSelect={onSelect} occupancy={(d) => (d === 4 ? 2 : 0)} />);
    const stops = () => screen.getAllByRole('button').filter((b) => b.tabIndex === 0).map((b) => b.textContent);
    expect(stops()).toEqual(['3']);
    dayButton(3).focus();
    fireEvent.keyDown(dayButton(3), { key: 'ArrowRight' });
    expect(document.activeElement).toBe(dayButton(5)); // the full 4th is passed over
    expect(stops()).toEqual(['5']);
    fireEvent.click(dayButton(5));
    expect(onSelect).toHaveBeenCalledWith(5);
    expect(onSelect).toHaveBeenCalledTimes(1);
  });
});
