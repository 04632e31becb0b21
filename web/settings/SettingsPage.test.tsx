// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { SettingsPageProps } from './SettingsPage';
import { KEYS } from '../data/storage';
import { SettingsPage } from './SettingsPage';

function props(over: Partial<SettingsPageProps> = {}): SettingsPageProps {
  return {
    positions: [], setPositions: vi.fn(), unregisteredReasons: [], setUnregisteredReasons: vi.fn(),
    stores: ['Centro'], setStores: vi.fn(), rows: [], setRows: vi.fn(), financialEntries: [], setFinancialEntries: vi.fn(),
    financialPeriod: '2025-05', setFinancialPeriod: vi.fn(), companyCnpjs: { Centro: '11' }, setCompanyCnpjs: vi.fn(), ...over,
  };
}

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('SettingsPage', () => {
  it('reverts a termination only after confirmation', () => {
    localStorage.setItem(KEYS.settingsTab, 'desligados');
    const rows = [{ id: 1, employee: 'Rui', role: 'Caixa', store: 'Centro', hiredAt: '2020-01-01', terminationDate: '2025-01-10', terminationSettlementPaidAt: '2025-01-12', active: false }];
    const p = props({ rows });
    render(<SettingsPage {...p} />);
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    fireEvent.click(screen.getByRole('button', { name: 'Reverter desligamento' }));
    expect(p.setRows).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Reverter desligamento' }));
    expect(confirm).toHaveBeenLastCalledWith('Reverter o desligamento de Rui?');
    const [restored] = (p.setRows as ReturnType<typeof vi.fn>).mock.calls[0][0];
    expect(restored).toMatchObject({ active: true, employmentStatus: 'Ativo', terminationDate: '' });
    expect('terminationSettlementPaidAt' in restored).toBe(false);
  });

  it('stores the default credit delay only on "Salvar configurações" and remembers the tab', () => {
    vi.spyOn(window, 'alert').mockImplementation(() => {});
    render(<SettingsPage {...props()} />);
    fireEvent.change(screen.getByLabelText('Antecedência padrão'), { target: { value: '5' } });
    expect(localStorage.getItem(KEYS.advance)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Salvar configurações' }));
    expect(localStorage.getItem(KEYS.advance)).toBe('5');
    fireEvent.click(screen.getByRole('tab', { name: /Lojas e empresas/ }));
    expect(localStorage.getItem(KEYS.settingsTab)).toBe('lojas');
  });

  it.each([
    [null, 0],
    ['', 1],
  ])('the CNPJ prompt answering %j writes %i time(s)', (answer, writes) => {
    localStorage.setItem(KEYS.settingsTab, 'lojas');
    const p = props();
    render(<SettingsPage {...p} />);
    vi.spyOn(window, 'prompt').mockReturnValue(answer);
    fireEvent.click(screen.getByRole('button', { name: 'Editar' }));
    expect(p.setCompanyCnpjs).toHaveBeenCalledTimes(writes);
    if (writes) expect(p.setCompanyCnpjs).toHaveBeenCalledWith({ Centro: '' });
  });
});
