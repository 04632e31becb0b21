export const STORES: string[];
export const POSITIONS: string[];
/** Local-storage entries (key → text) of a register with `size` employees. */
export function registerFixture(size: number, today?: string): Record<string, string>;
