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
