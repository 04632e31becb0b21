// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { ChecklistDropdown } from './ChecklistDropdown';

afterEach(cleanup);

function mount(withAll = true) {
  const toggle = vi.fn();
  const setAll = vi.fn();
  render(
    <div>
      <ChecklistDropdown
        label="Lojas" summary="Todas" options={['Centro', 'Norte']} chosen={['Centro']} toggle={toggle}
        allLabel={withAll ? 'Todas as lojas' : undefined} setAll={setAll}
      />
      <button type="button">Depois</button>
    </div>,
  );
  return { toggle, setAll, button: screen.getByRole('button', { name: 'Lojas: Todas' }) };
}

const list = () => screen.queryByRole('group', { name: 'Lojas' });
const focused = () => (document.activeElement as HTMLElement | null)?.closest('label')?.textContent ?? document.activeElement?.textContent;

describe('check-list drop-down by keyboard', () => {
  it('opens on the first box with the down arrow, moves with the arrows, ticks and closes with Escape back on its button', () => {
    const { button, toggle, setAll } = mount();
    button.focus();
    fireEvent.keyDown(button, { key: 'ArrowDown' });
    expect(list()).toBeTruthy();
    expect(focused()).toBe('Todas as lojas');
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowDown' });
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowDown' });
    expect(focused()).toBe('Norte');
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowDown' });
    expect(focused()).toBe('Norte');
    fireEvent.click(document.activeElement!);
    expect(toggle).toHaveBeenCalledWith('Norte', true);
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowUp' });
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowUp' });
    fireEvent.click(document.activeElement!);
    expect(setAll).toHaveBeenCalledWith(true);

    const outer = vi.fn();
    document.addEventListener('keydown', outer);
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    document.removeEventListener('keydown', outer);
    expect(list()).toBeNull();
    expect(document.activeElement).toBe(button);
    expect(outer).not.toHaveBeenCalled(); // a dialog around it stays open
  });

  it('closes when a click or the focus goes elsewhere', () => {
    const { button } = mount(false);
    fireEvent.click(button);
    expect(list()).toBeTruthy();
    expect(screen.queryByText('Todas as lojas')).toBeNull();
    fireEvent.mouseDown(document.body);
    expect(list()).toBeNull();
    fireEvent.click(button);
    fireEvent.focusIn(screen.getByRole('button', { name: 'Depois' }));
    expect(list()).toBeNull();
  });
});
