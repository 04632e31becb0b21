// What the termination dialog offers: no notice inside the experience period,
// otherwise an optional notice of 30 days from the termination date.
import { addDays, isIsoDate, type IsoDate } from '../shared/domain/dates';
import type { Employee } from '../shared/domain/records';
import { experienceDeadlines, type ExperienceDeadlines } from '../shared/domain/experience';

export const NOTICE_DAYS = 30;

export interface ExperienceTermination extends ExperienceDeadlines {
  verdict: 'Desligamento no período inicial de 30 dias' | 'Desligamento durante a prorrogação de 60 dias';
}

/** The experience case of a termination on the given date, or null when a notice may be worked. */
export function experienceTermination(employee: Employee, terminationDate: IsoDate): ExperienceTermination | null {
  const d = experienceDeadlines(employee);
  if (!d || !isIsoDate(terminationDate) || terminationDate > d.extension) return null;
  return {
    ...d,
    verdict: terminationDate <= d.first ? 'Desligamento no período inicial de 30 dias' : 'Desligamento durante a prorrogação de 60 dias',
  };
}

export function noticeEndFor(terminationDate: IsoDate): IsoDate {
  return addDays(terminationDate, NOTICE_DAYS);
}
