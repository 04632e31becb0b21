// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { Employee } from '../shared/domain/records';
import { KEYS } from '../data/storage';
import { EmployeeFormModal } from './EmployeeFormModal';

const props = { stores: ['Centro'], positions: ['Caixa', 'Gerente'], unregisteredReasons: ['Experiência informal'], rows: [] as Employee[] };

function open(initial: Employee | null = null) {
  const close = vi.fn();
  const add = vi.fn();
  const view = render(<EmployeeFormModal {...props} initial={initial} close={close} add={add} />);
  return { close, add, view };
}

const field = (placeholder: string) => screen.getByPlaceholderText(placeholder) as HTMLInputElement;

beforeEach(() => localStorage.clear());
afterEach(cleanup);

describe('new-employee draft', () => {
  it('survives "Cancelar" and is gone after a successful save', () => {
    const first = open();
    fireEvent.change(field('Nome do funcionário'), { target: { value: 'Rita Alves' } });
    fireEvent.click(screen.getByRole('button', { name: 'Sáb' }));
    fireEvent.click(screen.getByRole('button', { name: 'Cancelar' }));
    expect(first.close).toHaveBeenCalled();
    cleanup();

    const second = open();
    expect(field('Nome do funcionário').value).toBe('Rita Alves');
    expect(screen.getByRole('button', { name: 'Sáb' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.submit(screen.getByRole('button', { name: 'Salvar funcionário' }).closest('form')!);
    expect(second.add).toHaveBeenCalledTimes(1);
    expect(second.add.mock.calls[0][0]).toMatchObject({ employee: 'Rita Alves', workDays: [1, 2, 3, 4, 5, 6], scheduleType: 'Personalizada' });
    expect(localStorage.getItem(KEYS.employeeDraft)).toBeNull();
    expect(localStorage.getItem(KEYS.workdaysDraft)).toBeNull();
    cleanup();

    open();
    expect(field('Nome do funcionário').value).toBe('');
  });

  it('saving an edited employee also discards a pending new-employee draft, and editing writes none', () => {
    localStorage.setItem(KEYS.employeeDraft, JSON.stringify({ name: 'Pendente' }));
    const stored: Employee = { id: 3, employee: 'Caio', role: 'Gerente', store: 'Centro', hiredAt: '2024-01-01', gender: 'Masculino', rechargeDate: '2024-01-10', advance: 3 };
    const { add } = open(stored);
    fireEvent.change(field('Nome do funcionário'), { target: { value: 'Caio Reis' } });
    expect(JSON.parse(localStorage.getItem(KEYS.employeeDraft)!).name).toBe('Pendente');
    fireEvent.submit(screen.getByRole('button', { name: 'Salvar alterações' }).closest('form')!);
    expect(add.mock.calls[0][0]).toMatchObject({ id: 3, employee: 'Caio Reis' });
    expect(localStorage.getItem(KEYS.employeeDraft)).toBeNull();
  });
});

describe('saving is refused', () => {
  it('while the register has no store or job title', () => {
    const close = vi.fn();
    render(<EmployeeFormModal {...props} stores={[]} initial={null} close={close} add={vi.fn()} />);
    expect((screen.getByRole('button', { name: 'Salvar funcionário' }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText('Cadastre pelo menos uma loja e um cargo antes de adicionar o funcionário.')).toBeTruthy();
  });

  it('on a full recharge day for a transit employee, but not with cost assistance', () => {
    const today = new Date();
    const day = String(today.getDate()).padStart(2, '0');
    const month = `${today.getFullYear()}-${String(today.getMonth() + 1).padStart(2, '0')}`;
    const rows: Employee[] = ['Ana', 'Bia'].map((employee, i) => ({ id: i + 1, employee, role: 'Caixa', store: 'Centro', hiredAt: '', rechargeDate: `${month}-${day}` }));
    const add = vi.fn();
    render(<EmployeeFormModal {...props} rows={rows} initial={null} close={vi.fn()} add={add} />);
    fireEvent.change(screen.getByDisplayValue('Selecione uma loja'), { target: { value: 'Centro' } });
    expect(screen.getByText('Este dia já possui dois funcionários para a loja Centro. Escolha outro dia.')).toBeTruthy();
    const save = screen.getByRole('button', { name: 'Salvar funcionário' }) as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    fireEvent.submit(save.closest('form')!);
    expect(add).not.toHaveBeenCalled();

    const [costAssistance] = screen.getAllByDisplayValue('Não');
    fireEvent.change(costAssistance, { target: { value: 'Sim' } });
    expect(save.disabled).toBe(false);
  });
});

describe('dates that cannot be true', () => {
  it('are refused at their field with a Portuguese sentence and nothing is saved until corrected', () => {
    const stored: Employee = { id: 8, employee: 'Caio', cpf: '111.111.111-11', role: 'Gerente', store: 'Centro', hiredAt: '2024-01-01', gender: 'Masculino', advance: 3 };
    const { add } = open(stored);
    const birth = screen.getByLabelText('Data de nascimento') as HTMLInputElement;
    fireEvent.change(birth, { target: { value: '2024-06-01' } });
    const refusal = screen.getByText('A data de nascimento precisa ser anterior à data de admissão.');
    expect(refusal.closest('label')).toBe(birth.closest('label'));
    expect(birth.getAttribute('aria-invalid')).toBe('true');
    fireEvent.submit(screen.getByRole('button', { name: 'Salvar alterações' }).closest('form')!);
    expect(add).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(birth);

    fireEvent.change(birth, { target: { value: '1990-06-01' } });
    expect(screen.queryByText('A data de nascimento precisa ser anterior à data de admissão.')).toBeNull();
    fireEvent.submit(screen.getByRole('button', { name: 'Salvar alterações' }).closest('form')!);
    expect(add).toHaveBeenCalledTimes(1);
  });
});

describe('Escape', () => {
  const stored: Employee = { id: 5, employee: 'Rita Alves', role: 'Caixa', store: 'Centro', hiredAt: '2024-01-01', workDays: [1, 2, 3] };

  it('closes a new form at once, its draft keeping what was typed', () => {
    const ask = vi.spyOn(window, 'confirm');
    const { close } = open();
    fireEvent.change(field('Nome do funcionário'), { target: { value: 'Rita' } });
    fireEvent.keyDown(field('Nome do funcionário'), { key: 'Escape' });
    expect(ask).not.toHaveBeenCalled();
    expect(close).toHaveBeenCalledTimes(1);
    ask.mockRestore();
  });

  it('asks before dropping changes to an edited employee, and not when nothing changed', () => {
    const ask = vi.spyOn(window, 'confirm').mockReturnValue(false);
    const { close } = open(stored);
    fireEvent.keyDown(field('Nome do funcionário'), { key: 'Escape' });
    expect(ask).not.toHaveBeenCalled();
    expect(close).toHaveBeenCalledTimes(1);
    fireEvent.change(field('Nome do funcionário'), { target: { value: 'Rita A. Alves' } });
    fireEvent.keyDown(field('Nome do funcionário'), { key: 'Escape' });
    expect(ask).toHaveBeenCalledTimes(1);
    expect(close).toHaveBeenCalledTimes(1);
    ask.mockRestore();
  });
});

describe('a store, job title or reason deleted from the register', () => {
  const moved: Employee = {
    id: 9, employee: 'Rita', cpf: '222.222.222-22', role: 'Fiscal', store: 'Loja Fechada', hiredAt: '2024-01-01', gender: 'Feminino', advance: 3,
    formalEmployment: false, unregisteredStartDate: '2024-01-01', unregisteredReason: 'Motivo antigo', receivesTransit: false,
  };
  const select = (label: string) => screen.getByLabelText(label) as HTMLSelectElement;
  const options = (label: string) => Array.from(select(label).options).map((o) => o.value);

  it('stays selected when the employee is edited, and the form saves without moving him', () => {
    const { add } = open(moved);
    expect([select('Loja').value, select('Cargo').value, select('Motivo de estar sem carteira').value]).toEqual(['Loja Fechada', 'Fiscal', 'Motivo antigo']);
    const form = screen.getByRole('button', { name: 'Salvar alterações' }).closest('form')!;
    expect(form.checkValidity()).toBe(true);
    fireEvent.submit(form);
    expect(add).toHaveBeenCalledWith(expect.objectContaining({ store: 'Loja Fechada', role: 'Fiscal', unregisteredReason: 'Motivo antigo' }));
  });

  it('is not offered for new choices', () => {
    open(null);
    expect(options('Loja')).toEqual(['', 'Centro']);
    expect(options('Cargo')).toEqual(['', 'Caixa', 'Gerente']);
  });
});

describe('money fields of an edited employee', () => {
  it.each([
    ['Valor diário — Rodalto (R$)', { cardType: 'Rodalto' as const, cardDailyFare: 12.4 }],
    ['Valor mensal da ajuda de custo (R$)', { receivesCostAssistance: true, receivesTransit: false, costAssistanceAmount: 300 }],
  ])('"%s" selects its text on focus', (label, fields) => {
    open({ id: 3, employee: 'Lia', role: 'Caixa', store: 'Centro', hiredAt: '2024-01-01', advance: 3, ...fields });
    const input = screen.getByLabelText(label) as HTMLInputElement;
    input.focus();
    expect([input.selectionStart, input.selectionEnd]).toEqual([0, input.value.length]);
    expect(input.value.length).toBeGreaterThan(0);
  });
});
