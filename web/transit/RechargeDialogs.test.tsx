// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { RechargeConfirmDialog, RechargeEditDialog } from './RechargeDialogs';
import { planMonthRecharges, rowForEventEdit } from './planning';
import { employee, event } from './testRecords';

afterEach(cleanup);

const completion = () => screen.getByLabelText('Em qual dia a recarga foi realizada?') as HTMLInputElement;
const setDay = (input: HTMLElement, day: string) => fireEvent.change(input, { target: { value: day } });

describe('confirm dialog', () => {
  const row = planMonthRecharges([employee()], [], '2026-03', '2026-03-07')[0];

  it('answers the completion day, the days to cover and the total', () => {
    const confirm = vi.fn();
    render(<RechargeConfirmDialog record={row} close={() => {}} confirm={confirm} />);
    expect(document.activeElement).toBe(completion());
    setDay(completion(), '2026-03-07');
    expect(screen.getByText('10/03/2026')).toBeTruthy();
    expect(screen.getByText('05/04/2026')).toBeTruthy();
    expect(screen.getByText('08/04/2026')).toBeTruthy();
    expect(screen.getByText('21 dias')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Confirmar recarga' }));
    expect(confirm).toHaveBeenCalledWith('2026-03-07', 21, 94.5);
  });

  it('confirms with Enter in the day field, and Escape asks before dropping a changed day', () => {
    const confirm = vi.fn();
    const close = vi.fn();
    const ask = vi.spyOn(window, 'confirm').mockReturnValue(false);
    render(<RechargeConfirmDialog record={row} close={close} confirm={confirm} />);
    setDay(completion(), '2026-03-07');
    fireEvent.keyDown(completion(), { key: 'Escape' });
    expect(ask).toHaveBeenCalledTimes(1);
    expect(close).not.toHaveBeenCalled();
    fireEvent.submit(completion().form as HTMLFormElement);
    expect(confirm).toHaveBeenCalledWith('2026-03-07', 21, 94.5);
    ask.mockRestore();
  });

  it('shows the message and refuses a day whose credit reaches the next one', () => {
    render(<RechargeConfirmDialog record={row} close={() => {}} confirm={() => {}} />);
    setDay(completion(), '2026-04-05');
    expect(screen.getByText('A data informada ultrapassa a liberação da próxima recarga.')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Confirmar recarga' }) as HTMLButtonElement).disabled).toBe(true);
    setDay(completion(), '');
    expect(screen.queryByText('A data informada ultrapassa a liberação da próxima recarga.')).toBeNull();
    expect((screen.getByRole('button', { name: 'Confirmar recarga' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('shows next month\'s planned day as the next fixed recharge of a day-31 employee', () => {
    const jan = planMonthRecharges([employee({ rechargeDate: '2025-12-31' })], [], '2026-01', '2026-01-31')[0];
    render(<RechargeConfirmDialog record={jan} close={() => {}} confirm={() => {}} />);
    setDay(completion(), '2026-01-31');
    expect(screen.getByText('Próxima recarga fixa').nextSibling?.textContent).toBe('28/02/2026');
  });
});

describe('edit dialog', () => {
  const twoCards = employee({ rechargeDate: '2026-03-05', secondCardType: 'Ótimo', secondCardDailyFare: 5.75, amount: 0 });

  it('corrects a recorded recharge, starting from its own values', () => {
    const confirm = vi.fn();
    const row = rowForEventEdit(twoCards, event({ completedDate: '2026-03-07', chargedDays: 21, totalAmount: 215.25, cardAmount: 94.5, secondCardAmount: 120.75 }));
    render(<RechargeEditDialog record={row} close={() => {}} confirm={confirm} />);
    expect(screen.getByRole('heading').textContent).toBe('Editar recarga');
    expect(completion().value).toBe('2026-03-07');
    expect((screen.getByLabelText('Número de dias que serão recarregados') as HTMLInputElement).value).toBe('21');
    fireEvent.click(screen.getByRole('button', { name: 'Informar valor' }));
    expect((screen.getByLabelText('Valor total da recarga (R$)') as HTMLInputElement).value).toBe('215,25');
    fireEvent.click(screen.getByRole('button', { name: 'Salvar alterações' }));
    expect(confirm).toHaveBeenCalledWith('2026-03-07', 21, 215.25);
  });

  it('keeps each mode’s field while switching and records the typed amount', () => {
    const confirm = vi.fn();
    render(<RechargeEditDialog record={twoCards} close={() => {}} confirm={confirm} />);
    expect(screen.getByRole('heading').textContent).toBe('Confirmar recarga');
    setDay(completion(), '2026-03-05');
    fireEvent.change(screen.getByLabelText('Número de dias que serão recarregados'), { target: { value: '7' } });
    fireEvent.click(screen.getByRole('button', { name: 'Informar valor' }));
    fireEvent.change(screen.getByLabelText('Valor total da recarga (R$)'), { target: { value: '25000' } });
    expect((screen.getByLabelText('Valor total da recarga (R$)') as HTMLInputElement).value).toBe('250,00');
    expect(screen.getByText('R$ 109,76')).toBeTruthy();
    expect(screen.getByText('R$ 140,24')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Informar dias' }));
    expect((screen.getByLabelText('Número de dias que serão recarregados') as HTMLInputElement).value).toBe('7');
    fireEvent.click(screen.getByRole('button', { name: 'Informar valor' }));
    fireEvent.click(screen.getByRole('button', { name: 'Confirmar recarga' }));
    expect(confirm).toHaveBeenCalledWith('2026-03-05', 24, 250);
  });

  it('shows no end day for a count of 0 and cannot confirm a total of 0', () => {
    render(<RechargeEditDialog record={employee({ rechargeDate: '2025-06-05', workDays: [] })} close={() => {}} confirm={() => {}} />);
    fireEvent.change(screen.getByLabelText('Número de dias que serão recarregados'), { target: { value: '300' } });
    expect(screen.getByText('300 dias · até —')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Número de dias que serão recarregados'), { target: { value: '0' } });
    expect(screen.getByText('0 dias · até —')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Confirmar recarga' }) as HTMLButtonElement).disabled).toBe(true);
  });
});
