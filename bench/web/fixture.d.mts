export const STORES: string[];
export const POSITIONS: string[];
/** Local-storage entries (key → text) of a register with `size` employees. */
export function registerFixture(size: number, today?: string): Record<string, string>;
/** The group's size of data (1,000 employees, 36 months of events and payroll entries): a state document. */
export function groupDocument(): Record<string, unknown> & { employees: { id: number; employee: string }[] };
