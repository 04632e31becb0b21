// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import type { Employee } from '../domain/records';
import { EmployeeSearch } from './EmployeeSearch';
import { matchEmployees } from './employeeMatch';

const person = (id: number, employee: string): Employee => ({ id, employee, role: 'Caixa', store: 'Centro', hiredAt: '2024-01-01' });

afterEach(cleanup);

describe('matchEmployees', () => {
  it.each([
    ['joao', 'João Araújo'],
    ['  ARAUJO ', 'João Araújo'],
    ['conceição', 'Maria Conceicao'],
  ])('finds %j in %j, ignoring accents, case and surrounding blanks', (query, name) => {
    expect(matchEmployees([person(1, name)], query)).toHaveLength(1);
  });

  it('offers at most the first 30 matches in the given order', () => {
    const many = Array.from({ length: 40 }, (_, i) => person(i + 1, `Ana ${i + 1}`));
    const found = matchEmployees(many, 'ana');
    expect(found).toHaveLength(30);
    expect(found[0].id).toBe(1);
    expect(found[29].id).toBe(30);
  });

  it('offers nothing for a blank query', () => {
    expect(matchEmployees([person(1, 'Ana')], '   ')).toEqual([]);
  });
});

function Harness({ onChange }: { onChange: (id: string) => void }) {
  const [value, setValue] = useState('');
  return (
    <EmployeeSearch
      employees={[person(1, 'José Antônio'), person(2, 'Josefa Lima')]}
      value={value}
      onChange={(id) => {
        onChange(id);
        setValue(id);
      }}
    />
  );
}

describe('EmployeeSearch', () => {
  it('selects a suggestion, and typing afterwards clears the selection but keeps the typed text', () => {
    const onChange = vi.fn();
    render(<Harness onChange={onChange} />);
    const box = screen.getByPlaceholderText('Pesquisar funcionário...') as HTMLInputElement;
    fireEvent.change(box, { target: { value: 'jose' } });
    fireEvent.click(screen.getByText('José Antônio'));
    expect(onChange).toHaveBeenLastCalledWith('1');
    expect(box.value).toBe('José Antônio');

    fireEvent.change(box, { target: { value: 'José Ant' } });
    expect(onChange).toHaveBeenLastCalledWith('');
    expect(box.value).toBe('José Ant');
  });

  it('says so when nothing matches, and the clear button empties the box', () => {
    const onChange = vi.fn();
    render(<Harness onChange={onChange} />);
    const box = screen.getByPlaceholderText('Pesquisar funcionário...') as HTMLInputElement;
    fireEvent.change(box, { target: { value: 'zzz' } });
    expect(screen.getByText('Nenhum funcionário encontrado.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Limpar funcionário' }));
    expect(box.value).toBe('');
    expect(screen.queryByText('Nenhum funcionário encontrado.')).toBeNull();
  });

  it('follows a selection made from outside', () => {
    const { rerender } = render(<EmployeeSearch employees={[person(7, 'Rita')]} value="" onChange={() => {}} />);
    rerender(<EmployeeSearch employees={[person(7, 'Rita')]} value="7" onChange={() => {}} />);
    expect((screen.getByRole('combobox') as HTMLInputElement).value).toBe('Rita');
  });

  it('moves through the suggestions with the arrow keys and picks one with Enter instead of submitting', () => {
    const onChange = vi.fn();
    const onSubmit = vi.fn((event: Event) => event.preventDefault());
    render(
      <form onSubmit={(e) => onSubmit(e.nativeEvent)}>
        <Harness onChange={onChange} />
      </form>,
    );
    const box = screen.getByRole('combobox') as HTMLInputElement;
    fireEvent.change(box, { target: { value: 'jos' } });
    const active = () => screen.getAllByRole('option').findIndex((o) => o.getAttribute('aria-selected') === 'true');
    expect(active()).toBe(0);
    fireEvent.keyDown(box, { key: 'ArrowDown' });
    fireEvent.keyDown(box, { key: 'ArrowDown' });
    expect(active()).toBe(1);
    expect(box.getAttribute('aria-activedescendant')).toBe(screen.getAllByRole('option')[1].id);
    fireEvent.keyDown(box, { key: 'ArrowUp' });
    fireEvent.keyDown(box, { key: 'ArrowDown' });
    fireEvent.keyDown(box, { key: 'Enter' });
    expect(onChange).toHaveBeenLastCalledWith('2');
    expect(box.value).toBe('Josefa Lima');
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(onSubmit).not.toHaveBeenCalled();
  });

  it('closes the list with Escape without letting the key reach a dialog around it', () => {
    const outer = vi.fn();
    render(
      <div onKeyDown={outer}>
        <Harness onChange={() => {}} />
      </div>,
    );
    const box = screen.getByRole('combobox');
    fireEvent.change(box, { target: { value: 'jos' } });
    fireEvent.keyDown(box, { key: 'Escape' });
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(outer).not.toHaveBeenCalled();
    fireEvent.keyDown(box, { key: 'ArrowDown' });
    expect(screen.getByRole('listbox')).toBeTruthy();
  });
});
