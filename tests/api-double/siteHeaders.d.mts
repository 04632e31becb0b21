export interface HeaderRule {
  pattern: string;
  match: RegExp;
  headers: Array<[name: string, value: string]>;
}
export function parseHeaderRules(text: string): HeaderRule[];
export function headersFor(rules: HeaderRule[], path: string): Record<string, string>;
export function loadHeaderRules(file: string): HeaderRule[];
