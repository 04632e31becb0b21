// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';

vi.mock('../session/session', () => ({
  fetchSessionUser: async () => ({
    id: 1, username: 'ana', fullName: 'Administradora  Ana Beatriz de Souza Tarvo', role: 'admin', modules: ['people'], storeAccess: ['*'],
  }),
}));

import { Sidebar } from './Sidebar';

afterEach(cleanup);

describe('sidebar user block', () => {
  it('shows the first and last word without cutting them, and the whole name as its tooltip', async () => {
    render(
      <Sidebar open={false} close={vi.fn()} page="Visão geral" setPage={vi.fn()} menu={[]} caption="Pessoas" rechargeAlertCount={0} onChangeModule={vi.fn()} onLogout={vi.fn()} />,
    );
    const shown = await screen.findByText('Administradora Tarvo');
    expect(shown.className).not.toMatch(/truncate|ellipsis/);
    expect(shown.closest('button')?.getAttribute('title')).toBe('Administradora Ana Beatriz de Souza Tarvo');
  });
});
