// What the employee list dialog shows on the right of each person. The kind
// follows the dialog's title, so every page that opens the list gets the
// detail that fits its category.
import { addDays, daysBetween, formatDateBR, isIsoDate, type IsoDate } from './dates';
import { employmentStatusOf, isFormallyEmployed, type Employee, type Occurrence, type RechargeStatus } from './records';
import { formatShortDate } from './format';
import { experienceEndingInMonth } from './experience';

export type DetailKind =
  | 'experience' | 'notice' | 'vacation' | 'settlement' | 'tenure' | 'unregistered' | 'transit' | 'default';

const KIND_BY_TITLE: Array<[DetailKind, string[]]> = [
  ['experience', ['experiência']],
  ['notice', ['cumprindo aviso']],
  ['vacation', ['de férias']],
  ['settlement', ['rescisões']],
  ['tenure', ['funcionários críticos']],
  ['unregistered', ['sem carteira']],
  ['transit', ['recarga', 'valor', 'vale-transporte']],
];

export function detailKindOf(title: string): DetailKind {
  const t = title.toLowerCase();
  for (const [kind, words] of KIND_BY_TITLE) if (words.some((w) => t.includes(w))) return kind;
  return 'default';
}

export type Tone = 'red' | 'amber';

export interface Countdown {
  text: string;
  tone: Tone;
  strong?: boolean;
}

export type Detail =
  | { kind: 'experience'; stage: string; lines: string[]; countdown: Countdown }
  | { kind: 'notice'; lines: string[]; countdown: Countdown }
  | { kind: 'vacation'; lines: string[] }
  | { kind: 'settlement'; lines: string[]; countdown: Countdown }
  | { kind: 'tenure'; lines: string[] }
  | { kind: 'unregistered'; lines: string[] }
  | { kind: 'transit'; status?: RechargeStatus; lines: string[] }
  | { kind: 'default'; status: string; lines: string[] };

export const SETTLEMENT_DAYS = 10;

/** Last day for paying the settlement of a termination. */
export function settlementDeadline(terminationDate: IsoDate): IsoDate {
  return addDays(terminationDate, SETTLEMENT_DAYS);
}

export function initialsOf(name: string): string {
  return String(name ?? '')
    .split(' ')
    .filter(Boolean)
    .slice(0, 2)
    .map((w) => w.charAt(0))
    .join('')
    .toUpperCase();
}

const plural = (n: number, one: string, many: string) => (n === 1 ? one : many);

export function experienceCountdown(days: number): Countdown {
  const text = days > 1 ? `Faltam ${days} dias` : days === 1 ? 'Falta 1 dia' : days === 0 ? 'Vence hoje' : `Venceu há ${-days} dia(s)`;
  return days <= 3 ? { text, tone: 'red', strong: true } : { text, tone: 'amber' };
}

export function noticeCountdown(days: number): Countdown {
  const text = days > 1 ? `Faltam ${days} dias` : days === 1 ? 'Falta 1 dia' : days === 0 ? 'Termina hoje' : 'Aviso encerrado';
  return { text, tone: days <= 3 ? 'red' : 'amber' };
}

export function settlementCountdown(days: number): Countdown {
  const text =
    days > 1
      ? `Faltam ${days} dias para o acerto`
      : days === 1
        ? 'Falta 1 dia para o acerto'
        : days === 0
          ? 'Acerto vence hoje'
          : `Acerto atrasado há ${-days} dia(s)`;
  return { text, tone: days < 0 ? 'red' : 'amber' };
}

/** "Tempo de casa" from the admission date to today. */
export function tenureText(employee: Employee, today: IsoDate): string {
  const n = Math.max(0, daysBetween(employee.hiredAt, today));
  if (n < 90 && isFormallyEmployed(employee)) return `${n} dia(s) · Em experiência`;
  if (n < 365) {
    const months = Math.floor(n / 30);
    return `${months} ${plural(months, 'mês', 'meses')} e ${n % 30} dia(s)`;
  }
  const years = Math.floor(n / 365);
  return `${years} ${plural(years, 'ano', 'anos')} e ${n % 365} dia(s)`;
}

function defaultDetail(row: Employee): Detail {
  return {
    kind: 'default',
    status: employmentStatusOf(row) || 'Ativo',
    lines: isIsoDate(row.hiredAt) ? [`Admissão: ${formatShortDate(row.hiredAt)}`] : [],
  };
}

/** The first vacation of the employee that covers today. */
export function coveringVacation(employeeId: number, occurrences: Occurrence[], today: IsoDate): Occurrence | undefined {
  return occurrences.find(
    (o) => o.employeeId === employeeId && o.type === 'Férias' && isIsoDate(o.date) && isIsoDate(o.endDate) && o.date <= today && o.endDate >= today,
  );
}

export function categoryDetail(kind: DetailKind, row: Employee, today: IsoDate, occurrences: Occurrence[] = []): Detail {
  switch (kind) {
    case 'experience': {
      const ending = experienceEndingInMonth(row, today, false);
      if (!ending) return defaultDetail(row);
      return {
        kind,
        stage: ending.stage,
        lines: [`Vencimento: ${formatDateBR(ending.deadline)}`],
        countdown: experienceCountdown(daysBetween(today, ending.deadline)),
      };
    }
    case 'notice': {
      if (!isIsoDate(row.noticeStart) || !isIsoDate(row.noticeEnd)) return defaultDetail(row);
      return {
        kind,
        lines: [`Início: ${formatDateBR(row.noticeStart)}`, `Término: ${formatDateBR(row.noticeEnd)}`],
        countdown: noticeCountdown(daysBetween(today, row.noticeEnd)),
      };
    }
    case 'vacation': {
      const vacation = coveringVacation(row.id, occurrences, today);
      if (!vacation) return defaultDetail(row);
      return { kind, lines: [`Início: ${formatDateBR(vacation.date)}`, `Término: ${formatDateBR(vacation.endDate)}`] };
    }
    case 'settlement': {
      if (!isIsoDate(row.terminationDate)) return defaultDetail(row);
      const deadline = settlementDeadline(row.terminationDate);
      return {
        kind,
        lines: [`Desligamento: ${formatDateBR(row.terminationDate)}`, `Acerto até: ${formatDateBR(deadline)}`],
        countdown: settlementCountdown(daysBetween(today, deadline)),
      };
    }
    case 'tenure': {
      if (!isIsoDate(row.hiredAt)) return defaultDetail(row);
      return { kind, lines: [`Admissão: ${formatDateBR(row.hiredAt)}`, `Tempo de casa: ${tenureText(row, today)}`] };
    }
    case 'unregistered': {
      const start = isIsoDate(row.unregisteredStartDate) ? row.unregisteredStartDate : isIsoDate(row.hiredAt) ? row.hiredAt : '';
      return {
        kind,
        lines: [
          `Início: ${start ? formatShortDate(start) : 'Não informado'}`,
          `Motivo: ${row.unregisteredReason ? row.unregisteredReason : 'Motivo não informado'}`,
        ],
      };
    }
    case 'transit': {
      const lines = isIsoDate(row.rechargeDate)
        ? [`Recarga: ${formatShortDate(row.rechargeDate)}`]
        : isIsoDate(row.hiredAt)
          ? [`Admissão: ${formatShortDate(row.hiredAt)}`]
          : [];
      return { kind, status: row.status, lines };
    }
    default:
      return defaultDetail(row);
  }
}
