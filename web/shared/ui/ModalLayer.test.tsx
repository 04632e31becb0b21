// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DISCARD_QUESTION, ModalLayer } from './ModalLayer';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function Page({ dirty = false, withField = true }: { dirty?: boolean; withField?: boolean }) {
  const [open, setOpen] = useState(false);
  return (
    <div>
      <button type="button" onClick={() => setOpen(true)}>Abrir</button>
      {open ? (
        <ModalLayer label="Janela" close={() => setOpen(false)} dirty={dirty}>
          <button type="button" aria-label="Fechar" onClick={() => setOpen(false)}>X</button>
          {withField ? <input aria-label="Data" /> : null}
          <button type="button">Confirmar</button>
        </ModalLayer>
      ) : null}
    </div>
  );
}

const open = () => {
  const opener = screen.getByRole('button', { name: 'Abrir' });
  opener.focus();
  fireEvent.click(opener);
  return opener;
};
const press = (key: string, shiftKey = false) => fireEvent.keyDown(document.activeElement ?? document.body, { key, shiftKey });

describe('dialog layer and the keyboard', () => {
  it('focuses the first field, keeps Tab inside, and gives the focus back to the opener on Escape', () => {
    render(<Page />);
    const opener = open();
    expect(document.activeElement).toBe(screen.getByLabelText('Data'));
    // The browser moves the focus between the controls; the layer wraps it at both ends.
    screen.getByRole('button', { name: 'Confirmar' }).focus();
    press('Tab');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Fechar' }));
    press('Tab', true);
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Confirmar' }));
    press('Escape');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('without a field the layer itself takes the focus', () => {
    render(<Page withField={false} />);
    open();
    expect(document.activeElement).toBe(screen.getByRole('dialog'));
    press('Tab');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Fechar' }));
  });

  it.each([
    [false, true],
    [true, false],
  ])('asks before Escape drops typed data; answering %s keeps the dialog open: %s', (answer, staysOpen) => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(answer);
    render(<Page dirty />);
    open();
    press('Escape');
    expect(confirm).toHaveBeenCalledWith(DISCARD_QUESTION);
    expect(screen.queryByRole('dialog') !== null).toBe(staysOpen);
  });

  it('Escape closes only the dialog in front', () => {
    function Nested() {
      const [inner, setInner] = useState(false);
      const [outer, setOuter] = useState(true);
      return outer ? (
        <ModalLayer label="Fora" close={() => setOuter(false)}>
          <input aria-label="Campo de fora" />
          <button type="button" onClick={() => setInner(true)}>Detalhes</button>
          {inner ? (
            <ModalLayer label="Dentro" close={() => setInner(false)}>
              <input aria-label="Campo de dentro" />
            </ModalLayer>
          ) : null}
        </ModalLayer>
      ) : null;
    }
    render(<Nested />);
    fireEvent.click(screen.getByRole('button', { name: 'Detalhes' }));
    expect(document.activeElement).toBe(screen.getByLabelText('Campo de dentro'));
    press('Escape');
    expect(screen.queryByRole('dialog', { name: 'Dentro' })).toBeNull();
    expect(screen.getByRole('dialog', { name: 'Fora' })).toBeTruthy();
  });
});
