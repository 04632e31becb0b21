// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { FormPreviewDialog } from './FormPreviewDialog';

afterEach(cleanup);

describe('the blank form preview', () => {
  it('closes on Escape pressed inside it, where the focus is', () => {
    const close = vi.fn();
    render(<FormPreviewDialog preview={{ title: 'Sangria e despesa', url: '/forms/sangria.pdf' }} close={close} />);
    const dialog = screen.getByRole('dialog', { name: 'Prévia de Sangria e despesa' });
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Fechar prévia' }));
    expect(dialog.contains(document.activeElement)).toBe(true);
    fireEvent.keyDown(document.activeElement as Element, { key: 'Escape' });
    expect(close).toHaveBeenCalledTimes(1);
  });
});
