// The sex of an employee: implied by some job titles, otherwise completed once
// by the server's AI helper. The title's answer always wins.
import { GENDERS, searchFold, type Employee, type Gender } from '../shared/domain/records';

const MALE = /\brepositor(?:\s+de\s+mercadorias)?\b|\bsub\s*[-–]?\s*gerente\b|\bsubgerente\b/;
const FEMALE =
  /aux(?:iliar)?\.?\s*(?:de\s*)?servicos?\s*gerais|frente\s*(?:de\s*)?caixa|operador\(?a?\)?\s*(?:de\s*)?caixa|\bcaixa\b|\bsuporte\b|\batendente\b/;

export function inferGenderFromRole(role: string | undefined | null): Gender | undefined {
  const text = searchFold(role ?? '');
  if (MALE.test(text)) return 'Masculino';
  if (FEMALE.test(text)) return 'Feminino';
  return undefined;
}

/** Every employee whose title implies a sex gets it; the same list when nobody differs. */
export function applyRoleGenders(employees: Employee[]): { list: Employee[]; changed: boolean } {
  const differs = employees.some((e) => {
    const g = inferGenderFromRole(e.role);
    return g !== undefined && g !== e.gender;
  });
  if (!differs) return { list: employees, changed: false };
  return {
    list: employees.map((e) => {
      const g = inferGenderFromRole(e.role);
      return g && g !== e.gender ? { ...e, gender: g } : e;
    }),
    changed: true,
  };
}

export const hasNoGender = (e: Employee) => !e.gender;

export interface GenderPerson {
  id: number;
  name: string;
  role: string;
}

export function genderRequestPeople(employees: Employee[]): GenderPerson[] {
  return employees.filter(hasNoGender).map((e) => ({ id: e.id, name: e.employee, role: e.role }));
}

/**
 * Reads the server's answer. It is outside input: only "Masculino" or
 * "Feminino" for an id that was sent is taken; a later answer for the same id
 * replaces an earlier one.
 */
export function readGenderResults(body: unknown, sentIds: number[]): Map<number, Gender> {
  const out = new Map<number, Gender>();
  const results = body && typeof body === 'object' ? (body as { results?: unknown }).results : undefined;
  if (!Array.isArray(results)) return out;
  const sent = new Set(sentIds);
  for (const item of results) {
    if (!item || typeof item !== 'object') continue;
    const id = Number((item as { id?: unknown }).id);
    const gender = (item as { gender?: unknown }).gender;
    if (!sent.has(id)) continue;
    if (typeof gender === 'string' && (GENDERS as readonly string[]).includes(gender)) out.set(id, gender as Gender);
    else out.delete(id);
  }
  return out;
}

/** Gives the answered sex to the employees that still have none. */
export function applyGenderResults(employees: Employee[], genders: Map<number, Gender>): { list: Employee[]; count: number } {
  let count = 0;
  const list = employees.map((e) => {
    const g = genders.get(e.id);
    if (!g || !hasNoGender(e)) return e;
    count += 1;
    return { ...e, gender: g };
  });
  return { list: count ? list : employees, count };
}
