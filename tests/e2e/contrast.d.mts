export interface LowContrast {
  text: string;
  ratio: number;
  need: number;
  colour: string;
  tag: string;
}
export interface Colour {
  r: number;
  g: number;
  b: number;
  a: number;
}
export interface FocusBorder {
  resting: Colour;
  focused: Colour;
  againstBackground: number;
  againstResting: number;
}
/** `{ texts }` answers LowContrast[]; `{ focus }` answers FocusBorder or null. */
export function measureContrast(request: { texts?: number; focus?: string }): LowContrast[] | FocusBorder | null;
