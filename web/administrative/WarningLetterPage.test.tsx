// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import { initialAdministrativeState } from './pageState';
import { WarningLetterPage } from './WarningLetterPage';

afterEach(cleanup);

describe('the warning letter on screen', () => {
  it.each([
    ['a build without EMPLOYER_CNPJ says the letter carries the placeholder', '12.345.678/0001-90', true],
    ['a build with the employer CNPJ says nothing', null, false],
  ])('%s', (_case, placeholderCnpj, shown) => {
    render(
      <WarningLetterPage
        state={initialAdministrativeState(new Date(2026, 2, 5, 9))} patch={vi.fn()} people={[]} person={null}
        createReason={vi.fn()} improveReason={vi.fn()} generate={vi.fn()} placeholderCnpj={placeholderCnpj}
      />,
    );
    const note = screen.queryByRole('note');
    expect(note?.textContent ?? null).toBe(shown ? 'CNPJ do empregador não configurado nesta versão: a advertência sairá com o CNPJ provisório 12.345.678/0001-90.' : null);
  });
});
