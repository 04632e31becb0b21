// Class strings pages share, so that the main button and a content card look
// the same wherever they appear.
export const PRIMARY_BUTTON = 'rounded-xl bg-forest-900 px-4 py-2.5 text-sm font-semibold text-white hover:bg-forest-800';
export const CARD = 'rounded-2xl border border-slate-200 bg-white p-5 shadow-soft';
