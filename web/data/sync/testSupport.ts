import { SLICES, type StateSlices } from '../../shared/domain/slices';

/** Every slice empty: the frame's data before anything is loaded. */
export const emptySlices = (): StateSlices => Object.fromEntries(SLICES.map((s) => [s.name, s.empty()])) as StateSlices;
