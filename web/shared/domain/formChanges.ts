// A form opened on a record may be saved after the record changed under it
// (another computer's save merged in meanwhile). Only the fields the form
// changed are laid over the record as it is now, so the other changes stay.
import { jsonEqual } from './jsonEqual';

type Fields = Record<string, unknown>;

/**
 * `current` with every field where `edited` differs from `opened` (the record
 * as the form took it) set to the form's value; a field the form removed is
 * removed.
 */
export function changesOver<T extends object>(opened: T, edited: T, current: T): T {
  const o = opened as Fields;
  const e = edited as Fields;
  const out: Fields = { ...(current as Fields) };
  for (const key of new Set([...Object.keys(o), ...Object.keys(e)])) {
    if (jsonEqual(o[key], e[key])) continue;
    if (e[key] === undefined) delete out[key];
    else out[key] = e[key];
  }
  return out as T;
}
