// Contrast of what a page shows, measured in the page itself. The one exported
// function is passed to page.evaluate, so it carries all its helpers.

/**
 * `{ texts: limit }`: every visible element with its own text whose colour,
 * against the colour actually behind it (semi-transparent layers composed up to
 * the first opaque one), falls below 4.5:1, or 3:1 for large text (24 px, or
 * 18.66 px bold); placeholders of empty fields too; at most `limit` findings.
 * `{ focus: selector }`: the contrast of that control's focused border against
 * the background around it and against its resting border.
 */
export function measureContrast(request) {

  const parse = (text) => {
    const m = text.match(/rgba?\(([^)]+)\)/);
    if (!m) return null;
    const [r, g, b, a = 1] = m[1].split(/[ ,/]+/).filter(Boolean).map(Number);
    return { r, g, b, a };
  };
  const over = (top, bottom) => ({
    r: top.r * top.a + bottom.r * (1 - top.a),
    g: top.g * top.a + bottom.g * (1 - top.a),
    b: top.b * top.a + bottom.b * (1 - top.a),
    a: 1,
  });
  const luminance = ({ r, g, b }) => {
    const lin = (c) => {
      const s = c / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  };
  const ratio = (a, b) => {
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };
  const backgroundOf = (el) => {
    const layers = [];
    for (let node = el; node && node.nodeType === 1; node = node.parentElement) {
      const bg = parse(getComputedStyle(node).backgroundColor);
      if (bg && bg.a > 0) {
        layers.push(bg);
        if (bg.a >= 1) break;
      }
    }
    let colour = { r: 255, g: 255, b: 255, a: 1 };
    if (layers.length && layers[layers.length - 1].a >= 1) colour = layers.pop();
    else colour = parse(getComputedStyle(document.body).backgroundColor) ?? colour;
    for (const layer of layers.reverse()) colour = over(layer, colour);
    return colour;
  };
  const opacityOf = (el) => {
    let o = 1;
    for (let node = el; node && node.nodeType === 1; node = node.parentElement) o *= Number(getComputedStyle(node).opacity);
    return o;
  };

  const focusBorder = (selector) => {
    const el = document.querySelector(selector);
    if (!el) return null;
    el.blur();
    const resting = parse(getComputedStyle(el).borderTopColor);
    el.focus();
    const focused = parse(getComputedStyle(el).borderTopColor);
    return { resting, focused, againstBackground: ratio(focused, backgroundOf(el.parentElement)), againstResting: ratio(focused, resting) };
  };
  if (request.focus) return focusBorder(request.focus);
  const limit = request.texts ?? 40;
  const found = [];
  const check = (el, text, colourText, style) => {
    const colour = parse(colourText);
    if (!colour) return;
    const bg = backgroundOf(el);
    const size = parseFloat(style.fontSize);
    const bold = Number(style.fontWeight) >= 700;
    const large = size >= 24 || (bold && size >= 18.66);
    const need = large ? 3 : 4.5;
    const value = ratio(over(colour, bg), bg);
    if (value < need - 0.005) found.push({ text: text.slice(0, 60), ratio: Math.round(value * 100) / 100, need, colour: colourText, tag: el.tagName.toLowerCase() });
  };
  for (const el of document.querySelectorAll('body *')) {
    if (found.length >= limit) break;
    const style = getComputedStyle(el);
    if (style.visibility !== 'visible' || el.getClientRects().length === 0 || opacityOf(el) < 0.99) continue;
    // Disabled controls are exempt from the contrast requirement.
    if (el.closest('[disabled], [aria-disabled="true"]')) continue;
    const own = [...el.childNodes].filter((n) => n.nodeType === 3).map((n) => n.textContent.trim()).join(' ').trim();
    if (own) check(el, own, style.color, style);
    if ((el.tagName === 'INPUT' || el.tagName === 'TEXTAREA') && el.placeholder && !el.value) {
      check(el, `placeholder: ${el.placeholder}`, getComputedStyle(el, '::placeholder').color, style);
    }
  }
  return found;
}
