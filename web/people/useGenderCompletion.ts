// Keeps the employees' sex complete: after every change the job title's sex is
// applied (both run modes), and once per page life, in server mode, the AI
// helper is asked about the employees that still have none.
import { useEffect, useRef } from 'react';
import type { Employee } from '../shared/domain/records';
import { showToast } from '../shared/ui/toast';
import { apiFetch, errorText } from '../bridge/apiFetch';
import { usesServer } from '../bridge/runMode';
import { applyGenderResults, applyRoleGenders, genderRequestPeople, readGenderResults } from './genders';

export interface GenderCompletionInput {
  employees: Employee[];
  setEmployees: (update: (current: Employee[]) => Employee[]) => void;
  stateLoaded: boolean;
  isAdmin: boolean;
}

const LOG_TEXT = 'Falha ao completar o sexo dos cadastros com IA';
const FAILED = 'Não foi possível completar os sexos dos cadastros.';

/** Asks the server for the missing sexes; resolves to the answer's genders by id. */
export async function requestGenders(employees: Employee[]) {
  const people = genderRequestPeople(employees);
  const response = await apiFetch('/api/infer-genders', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ people }),
  });
  let body: unknown;
  try {
    body = JSON.parse(await response.text());
  } catch {
    body = {};
  }
  if (response.status < 200 || response.status > 299) throw new Error(errorText(body) ?? FAILED);
  return readGenderResults(body, people.map((p) => p.id));
}

export function useGenderCompletion({ employees, setEmployees, stateLoaded, isAdmin }: GenderCompletionInput): void {
  const attempted = useRef(false);
  const latest = useRef(employees);
  latest.current = employees;

  useEffect(() => {
    if (!stateLoaded || !isAdmin) return;
    if (applyRoleGenders(employees).changed) {
      setEmployees((current) => applyRoleGenders(current).list);
      showToast('Sexo corrigido conforme a função cadastrada');
    }
  }, [employees, stateLoaded, isAdmin, setEmployees]);

  useEffect(() => {
    if (!stateLoaded || !isAdmin || attempted.current || !usesServer()) return;
    if (genderRequestPeople(employees).length === 0) return;
    attempted.current = true;
    requestGenders(employees)
      .then((genders) => {
        if (genders.size === 0) return;
        const { count } = applyGenderResults(latest.current, genders);
        if (count === 0) return;
        setEmployees((current) => applyGenderResults(current, genders).list);
        showToast(`Sexo preenchido automaticamente em ${count} cadastro(s)`);
      })
      .catch((error: unknown) => {
        console.error(LOG_TEXT, error instanceof Error ? error.message : error);
      });
  }, [employees, stateLoaded, isAdmin, setEmployees]);
}
