// Completes and corrects employees' gender. Stand-in until the people module lands.
import type { Employee } from '../app/records';

export interface GenderCompletionInput {
  employees: Employee[];
  setEmployees: (update: (current: Employee[]) => Employee[]) => void;
  stateLoaded: boolean;
  isAdmin: boolean;
}

export function useGenderCompletion(_input: GenderCompletionInput): void {}
