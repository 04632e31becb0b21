import { describe, expect, it } from 'vitest';
import { guide } from './testRecords';
import {
  accessibleCompanies, accessibleGuides, companyOptions, companySummary, deleteGuide, editedGuide, emptyTaxForm, exportGroups, exportedGuides, formFromGuide, guideFromForm, markPaid,
  saveGuide, tableRows, taxTotals, togglePaid, undoPaid, withAccessibleEdits,
} from './taxGuides';

describe('tax guide form', () => {
  it('defaults the due date to day 10 of the month', () => {
    expect(emptyTaxForm('2025-03')).toMatchObject({ dueDate: '2025-03-10', paid: false, paidAt: '' });
  });

  it('ticking again after unticking gives today, not the date typed before', () => {
    const typed = { ...togglePaid(emptyTaxForm('2025-03'), true, '2025-03-20'), paidAt: '2025-03-02' };
    expect(togglePaid(typed, true, '2025-03-20').paidAt).toBe('2025-03-02');
    expect(togglePaid(togglePaid(typed, false, '2025-03-20'), true, '2025-03-20').paidAt).toBe('2025-03-20');
  });

  it('builds the guide: trimmed texts, parsed amount, no payment date or note when absent', () => {
    const form = { ...emptyTaxForm('2025-03'), description: ' DARF ', category: ' Loja Sul ', amount: '1.234,50', note: '  ' };
    expect(guideFromForm(form, '2025-03', undefined, 42)).toEqual({
      id: 42, period: '2025-03', description: 'DARF', category: 'Loja Sul', dueDate: '2025-03-10', amount: 1234.5, paid: false,
    });
    expect(guideFromForm({ ...form, amount: '0,00' }, '2025-03', undefined, 1).amount).toBe(0);
  });

  it('editing keeps the id and fields it does not know, and saves into the month selected at that moment', () => {
    const old = guide(7, { paid: true, paidAt: '2025-03-05', note: 'x', extra: 1 });
    const form = formFromGuide({ ...old, amount: 1234.5 });
    expect(form.amount).toBe('1.234,50');
    const moved = guideFromForm({ ...form, paid: false }, '2025-04', old, 99);
    expect(moved).toMatchObject({ id: 7, period: '2025-04', extra: 1, paid: false, note: 'x' });
    expect('paidAt' in moved).toBe(false);
    const list = saveGuide([guide(1), old], moved, 7);
    expect(list.map((g) => [g.id, g.period])).toEqual([[1, '2025-03'], [7, '2025-04']]);
  });

  it('saving an edit keeps what changed elsewhere while the form was open', () => {
    const opened = guide(7, { note: 'x' });
    // Meanwhile another computer marked it paid; here only the amount is changed.
    const now = { ...opened, paid: true, paidAt: '2025-03-08' };
    const form = { ...formFromGuide(opened), amount: '250,00' };
    expect(editedGuide(opened, form, '2025-03', now, 99)).toEqual({ ...now, amount: 250 });
    // Unticking "paid" in the form is a change of its own and is saved.
    const unticked = editedGuide(now, { ...formFromGuide(now), paid: false }, '2025-04', now, 99);
    expect(unticked).toMatchObject({ paid: false, period: '2025-04' });
    expect('paidAt' in unticked).toBe(false);
  });

  it('deleting the guide being edited ends the editing; deleting another keeps it', () => {
    const list = [guide(1), guide(2)];
    expect(deleteGuide(list, 2, 2)).toEqual({ list: [list[0]], editingId: null });
    expect(deleteGuide(list, 1, 2)).toEqual({ list: [list[1]], editingId: 2 });
  });

  it('marks as paid with today, replacing an earlier date, and undoes it', () => {
    const list = [guide(1, { paid: false, paidAt: '2025-01-01' })];
    expect(markPaid(list, 1, '2025-03-20')[0]).toMatchObject({ paid: true, paidAt: '2025-03-20' });
    expect('paidAt' in undoPaid(markPaid(list, 1, '2025-03-20'), 1)[0]).toBe(false);
  });
});

describe('month figures', () => {
  const month = [
    guide(1, { description: 'FGTS', category: 'Loja Sul', dueDate: '2025-03-20', amount: 300, paid: true, note: 'Competência fevereiro' }),
    guide(2, { description: 'DARF', category: 'Loja Sul', dueDate: '2025-03-20', amount: 200 }),
    guide(3, { description: 'ICMS', category: 'Ágil', dueDate: '2025-03-05', amount: 100.5 }),
    guide(4, { description: 'ISS', category: '', dueDate: '2025-03-07', amount: 0, paid: true }),
  ];

  it('totals the whole month; only the table follows the search', () => {
    expect(taxTotals(month)).toEqual({ total: 600.5, paid: 300, pending: 300.5 });
    expect(tableRows(month, '').map((g) => g.id)).toEqual([3, 4, 2, 1]);
    expect(tableRows(month, 'competência').map((g) => g.id)).toEqual([1]);
    expect(tableRows(month, 'competencia')).toEqual([]);
    expect(tableRows(month, 'SUL').map((g) => g.id)).toEqual([2, 1]);
  });

  it('summarises per company, the empty one as "Sem empresa"', () => {
    expect(companySummary(month).map((c) => [c.company, c.total, c.paid, c.pending])).toEqual([
      ['Ágil', 100.5, 0, 100.5], ['Loja Sul', 500, 300, 200], ['Sem empresa', 0, 0, 0],
    ]);
  });

  it('offers the store list and every company a guide names', () => {
    expect(companyOptions(['Loja Sul', 'Loja Norte'], [...month, guide(9, { category: 'Antiga', period: '2024-01' })])).toEqual([
      'Ágil', 'Antiga', 'Loja Norte', 'Loja Sul',
    ]);
  });

  it('exports by filter, grouped by company and sorted by description', () => {
    expect(exportedGuides(month, 'Pagos').map((g) => g.id)).toEqual([1, 4]);
    expect(exportedGuides(month, 'Não pagos').map((g) => g.id)).toEqual([2, 3]);
    expect(exportGroups(month).map((g) => [g.company, g.guides.map((x) => x.description), g.total])).toEqual([
      ['Ágil', ['ICMS'], 100.5], ['Loja Sul', ['DARF', 'FGTS'], 500], ['Sem empresa', ['ISS'], 0],
    ]);
  });
});

describe('guides of a store-limited user', () => {
  const sul = guide(1, { category: 'Loja Sul', amount: 10 });
  const norte = guide(2, { category: 'Loja Norte', amount: 20 });
  const none = guide(3, { category: '', amount: 30 });
  const sul2 = guide(4, { category: 'Loja Sul', amount: 40 });
  const all = [sul, norte, none, sul2];
  const onlySul = ['Loja Sul'];

  it('sees the guides and companies of its stores only; a guide without a company is nobody\'s', () => {
    expect(accessibleGuides(all, onlySul)).toEqual([sul, sul2]);
    expect(accessibleGuides(all, ['*'])).toBe(all);
    expect(accessibleGuides(all, [])).toEqual([]);
    expect(accessibleCompanies(['Loja Norte', 'Loja Sul', 'Loja Leste'], ['Loja Sul', 'Loja Leste'])).toEqual(['Loja Sul', 'Loja Leste']);
    expect(accessibleCompanies(['Loja Norte', 'Loja Sul'], ['*'])).toEqual(['Loja Norte', 'Loja Sul']);
  });

  const paidSul = { ...sul, paid: true, paidAt: '2025-03-20' };
  const added = guide(9, { category: 'Loja Sul' });
  it.each([
    ['nothing edited', all, [sul, sul2], onlySul, all],
    ['an edit stays in place', all, [paidSul, sul2], onlySul, [paidSul, norte, none, sul2]],
    ['a deletion removes only that guide', all, [sul2], onlySul, [norte, none, sul2]],
    ['a new guide goes last', all, [sul, sul2, added], onlySul, [...all, added]],
    ['every visible guide deleted', all, [], onlySul, [norte, none]],
    ['a guide with the id of a hidden one is new', all, [sul, sul2, { ...added, id: 2 }], onlySul, [...all, { ...added, id: 2 }]],
    ['duplicate ids are matched in order', [sul, norte, sul], [sul, { ...sul, amount: 5 }], onlySul, [sul, norte, { ...sul, amount: 5 }]],
    ['"*" writes the edited list as it is', all, [norte], ['*'], [norte]],
  ])('%s', (_name, before, edited, access, expected) => {
    expect(withAccessibleEdits(before, edited, access)).toEqual(expected);
  });
});
