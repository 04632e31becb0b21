// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import { initialAdministrativeState } from './pageState';
import { PayReceiptPage } from './PayReceiptPage';

afterEach(cleanup);

describe('the salary receipt on screen', () => {
  it('shows the discounts and the net as the receipt prints them: the sum of the rounded lines', () => {
    const state = initialAdministrativeState(new Date(2026, 2, 5, 9));
    state.pay = {
      ...state.pay,
      grossText: '1.234,56',
      dayCount: '30',
      discounts: [['INSS', '7,5'], ['Plano', '2,3'], ['Sindicato', '1,1']].map(([name, value], i) => ({ id: i + 1, name, mode: 'percent' as const, value })),
    };
    render(<PayReceiptPage state={state} patch={vi.fn()} people={[]} companies={[]} companyCnpjs={{}} generate={vi.fn()} />);
    expect(screen.getByText(/^Adicionais:/).textContent).toBe('Adicionais: R$\u00a00,00 · Descontos: R$\u00a0134,56');
    expect(screen.getByLabelText('Valor líquido do recibo').textContent).toBe('R$\u00a01.100,00');
  });
});

describe('pre-filled money fields', () => {
  // Typing into "Salário bruto mensal" pre-filled from payroll once appended to the amount.
  it.each([
    ['salary', 'Salário bruto mensal', { grossText: '2.500,00' }],
    ['salary', 'Adiantamento já pago', { advanceText: '400,00' }],
    ['advance', 'Valor do adiantamento', { advanceText: '400,00' }],
    ['salary', 'Valor', { additions: [{ id: 1, name: 'Bônus', mode: 'value' as const, value: '50,00' }] }],
  ])('%s receipt: "%s" selects its text on focus', (kind, label, pay) => {
    const state = initialAdministrativeState(new Date(2026, 2, 5, 9));
    state.kind = kind as 'salary' | 'advance';
    state.pay = { ...state.pay, ...pay };
    render(<PayReceiptPage state={state} patch={vi.fn()} people={[]} companies={[]} companyCnpjs={{}} generate={vi.fn()} />);
    const input = screen.getByLabelText(label) as HTMLInputElement;
    input.focus();
    expect([input.selectionStart, input.selectionEnd]).toEqual([0, input.value.length]);
    expect(input.value.length).toBeGreaterThan(0);
  });
});
