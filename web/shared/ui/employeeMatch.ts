// Matching of the type-ahead employee picker: accents and case ignored.
import { searchFold, type Employee } from '../domain/records';

export const MAX_SUGGESTIONS = 30;

/** The query as compared: trimmed, accents removed, lower-cased. */
export function searchQuery(text: string): string {
  return searchFold(String(text ?? '').trim());
}

/** Candidates whose name contains the query, in the given order, at most 30. */
export function matchEmployees<T extends Pick<Employee, 'employee'>>(employees: T[], text: string): T[] {
  const query = searchQuery(text);
  if (!query) return [];
  const out: T[] = [];
  for (const e of employees) {
    if (searchFold(String(e.employee ?? '')).includes(query)) {
      out.push(e);
      if (out.length === MAX_SUGGESTIONS) break;
    }
  }
  return out;
}
