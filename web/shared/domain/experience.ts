// The experience period of a formally employed employee: 30 days, extendable
// by 60. The deadlines are the last day of each stage, counted on the calendar.
import { addDays, isIsoDate, type IsoDate } from './dates';
import { isFormallyEmployed, type Employee } from './records';

export const FIRST_STAGE_LAST_DAY = 29;
export const EXTENSION_LAST_DAY = 89;

export type ExperienceStage = 'Fim dos primeiros 30 dias' | 'Fim da prorrogação de 60 dias';

export interface ExperienceDeadlines {
  first: IsoDate;
  extension: IsoDate;
}

/** The two deadlines, or null for an employee without formal employment or admission date. */
export function experienceDeadlines(employee: Employee): ExperienceDeadlines | null {
  if (!isFormallyEmployed(employee) || !isIsoDate(employee.hiredAt)) return null;
  return {
    first: addDays(employee.hiredAt, FIRST_STAGE_LAST_DAY),
    extension: addDays(employee.hiredAt, EXTENSION_LAST_DAY),
  };
}

export interface ExperienceEnding {
  deadline: IsoDate;
  stage: ExperienceStage;
}

/**
 * The deadline that falls in the month of `today`: the first one, else the
 * extension's. With `fromToday` only a deadline on or after today counts.
 */
export function experienceEndingInMonth(employee: Employee, today: IsoDate, fromToday: boolean): ExperienceEnding | null {
  const d = experienceDeadlines(employee);
  if (!d) return null;
  const month = today.slice(0, 7);
  const fits = (date: IsoDate) => date.startsWith(month) && (!fromToday || date >= today);
  if (fits(d.first)) return { deadline: d.first, stage: 'Fim dos primeiros 30 dias' };
  if (fits(d.extension)) return { deadline: d.extension, stage: 'Fim da prorrogação de 60 dias' };
  return null;
}
