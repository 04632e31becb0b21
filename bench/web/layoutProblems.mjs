// What does not fit a window, measured in the page itself: texts cut by an
// ellipsis or running out of their box, table columns hidden under the pinned
// actions column or outside their table's visible width, and controls or
// headings drawn over one another. The one exported function is passed to
// page.evaluate, so it carries all its helpers.
export function layoutProblems() {
  const problems = [];
  const dialog = document.querySelector('[role="dialog"]');
  const scope = dialog ?? document.querySelector('.app-shell') ?? document.body;
  const visible = (el) => {
    const r = el.getBoundingClientRect();
    if (r.width < 1 || r.height < 1) return false;
    // Content the browser skips (content-visibility: auto, off screen) is not laid out: its boxes mean nothing.
    if (el.checkVisibility && !el.checkVisibility({ contentVisibilityAuto: true })) return false;
    const style = getComputedStyle(el);
    return style.visibility !== 'hidden' && style.display !== 'none' && Number(style.opacity) > 0;
  };
  const name = (el) => (el.getAttribute('aria-label') || el.textContent || el.getAttribute('placeholder') || el.tagName).trim().replace(/\s+/g, ' ').slice(0, 40);
  const inFloatingLayer = (el) => Boolean(el.closest('[role="status"], [data-testid="toast"]'));

  // Cut texts: an ellipsis that is showing, or a heading or column title wider than its box.
  for (const el of scope.querySelectorAll('*')) {
    if (!visible(el) || inFloatingLayer(el) || !el.textContent.trim()) continue;
    const style = getComputedStyle(el);
    const clipped = el.scrollWidth > el.clientWidth + 1;
    // A tooltip that holds the whole text makes a shortened one readable.
    const tooltip = el.closest('[title]')?.getAttribute('title') ?? '';
    if (style.textOverflow === 'ellipsis' && clipped && !tooltip.includes(el.textContent.trim())) problems.push(`texto cortado: "${name(el)}"`);
    else if (/^(H1|H2|H3|TH)$/.test(el.tagName) && clipped && style.overflowX !== 'visible') problems.push(`título cortado: "${name(el)}"`);
  }

  // Columns of the tables with a pinned actions column.
  for (const table of scope.querySelectorAll('table.sticky-actions')) {
    if (!visible(table)) continue;
    // A header the window does not draw (its content shown in another column) is no column on screen.
    const heads = [...table.querySelectorAll('thead th')].filter(visible);
    const pinned = heads.at(-1);
    const box = (table.closest('.overflow-x-auto') ?? table).getBoundingClientRect();
    const pin = pinned.getBoundingClientRect();
    for (const th of heads.slice(0, -1)) {
      const r = th.getBoundingClientRect();
      if (r.right > pin.left + 1) problems.push(`coluna sob "${name(pinned)}": "${name(th)}"`);
      else if (r.left < box.left - 1 || r.right > box.right + 1) problems.push(`coluna fora da tabela: "${name(th)}"`);
    }
  }

  // Controls and headings over one another (not one inside the other).
  const items = [...scope.querySelectorAll('button, a[href], input, select, textarea, h1, h2, h3')]
    .filter((el) => visible(el) && !inFloatingLayer(el) && !el.closest('table.sticky-actions'));
  const boxes = items.map((el) => el.getBoundingClientRect());
  for (let i = 0; i < items.length; i++) {
    for (let j = i + 1; j < items.length; j++) {
      if (items[i].contains(items[j]) || items[j].contains(items[i])) continue;
      const a = boxes[i];
      const b = boxes[j];
      const w = Math.min(a.right, b.right) - Math.max(a.left, b.left);
      const h = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
      if (w > 2 && h > 2) problems.push(`sobreposição: "${name(items[i])}" × "${name(items[j])}"`);
    }
  }
  return [...new Set(problems)];
}
