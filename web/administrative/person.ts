// Who a document is for: a registered employee, or a person typed by hand.
import { isActiveFlag, type Employee, type Gender } from '../shared/domain/records';

export type PersonSource = 'registered' | 'manual';

export interface DocumentPerson {
  employee: string;
  cpf: string;
  gender?: Gender;
}

export interface PersonChoice {
  source: PersonSource;
  employeeId: string;
  manualName: string;
  manualCpf: string;
  manualGender?: Gender | '';
}

/** The people offered for selection: active employees by name, in Portuguese order. */
// One collator for the whole sort: localeCompare with a locale builds one per comparison.
const byName = new Intl.Collator('pt-BR');

export function selectablePeople(employees: Employee[]): Employee[] {
  return employees
    .filter(isActiveFlag)
    .slice()
    .sort((a, b) => byName.compare(String(a.employee ?? ''), String(b.employee ?? '')));
}

export function resolvePerson(choice: PersonChoice, employees: Employee[]): DocumentPerson | null {
  if (choice.source === 'registered') {
    const found = choice.employeeId === '' ? undefined : employees.find((e) => String(e.id) === choice.employeeId);
    if (!found) return null;
    return { employee: String(found.employee ?? ''), cpf: String(found.cpf ?? '').trim(), gender: found.gender || undefined };
  }
  const name = choice.manualName.trim();
  if (!name) return null;
  return { employee: name, cpf: choice.manualCpf.trim(), gender: choice.manualGender || undefined };
}
