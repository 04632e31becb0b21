import { cpfDigits, type Employee, type LegacyRechargeRow } from './records';

type KeyedRecord = Pick<Employee, 'cpf' | 'employee' | 'store'> & { id?: unknown };

/**
 * Identity of a person across records: CPF digits, else trimmed lower-cased
 * name and store. A stored record lacking both (an older or hand-edited one)
 * is a person of its own, keyed by its id, so it never breaks a page.
 */
export function employeeKey(record: Partial<KeyedRecord> | Partial<LegacyRechargeRow>): string {
  const digits = cpfDigits(record.cpf as string | undefined);
  if (digits) return digits;
  if (typeof record.employee !== 'string' || typeof record.store !== 'string') return `#${String(record.id ?? '')}`;
  return `${record.employee.trim().toLowerCase()}|${record.store.trim().toLowerCase()}`;
}
