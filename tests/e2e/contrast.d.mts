export interface LowContrast {
  text: string;
  ratio: number;
  need: number;
  colour: string;
  tag: string;
}
export function lowContrastTexts(limit?: number): LowContrast[];
export interface FocusBorder {
  resting: number[];
  focused: number[];
  againstBackground: number;
  againstResting: number;
}
export function focusBorder(selector: string): FocusBorder | null;
