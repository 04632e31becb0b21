// Texts shared by the people pages.
import { employmentStatusOf, type Employee } from '../shared/domain/records';
import { isTerminationPending } from '../shared/domain/termination';

export const PENDING_TERMINATION = 'Desligamento em andamento';

/** "Situação" of an employee: a pending termination first, else the stored state. */
export function situationOf(e: Employee, day: Date | string = new Date()): string {
  if (isTerminationPending(e, day)) return PENDING_TERMINATION;
  return employmentStatusOf(e) || 'Ativo';
}

export const cpfText = (e: Employee) => e.cpf || 'CPF não informado';

/** A chosen toggle: dark in the light theme, light in the dark theme, so it always stands out. */
export const SELECTED_TOGGLE = 'border-[#262626] bg-[#262626] text-white dark:border-white dark:bg-white dark:text-[#111827]';
