// The texts that describe one occurrence in the list and in the category lists.
import { sickNoteDays, type Occurrence } from '../../shared/domain/records';
import { formatCurrency, formatShortDate } from '../../shared/domain/format';

const endOf = (o: Occurrence) => (o.endDate ? formatShortDate(o.endDate) : 'data não informada');
const lateness = (o: Occurrence) => `${o.hours ?? 0}h ${o.minutes ?? 0}min`;

/** The "Detalhe" column of the list. */
export function tableDetail(o: Occurrence): string {
  switch (o.type) {
    case 'Falta': return 'Falta registrada nesta data';
    case 'Atestado': return `${sickNoteDays(o)} dia(s) de atestado`;
    case 'Atraso': return `${lateness(o)} de atraso`;
    case 'Aviso': return `Até ${endOf(o)}`;
    case 'Férias': return `De ${formatShortDate(o.date)} até ${endOf(o)}`;
    case 'Feriado trabalhado': return `Trabalhou no feriado de ${formatShortDate(o.date)}`;
    case 'Vale': return `Descontar vale ${formatCurrency(o.amount ?? 0)} do dia ${formatShortDate(o.date)}`;
    default: return '';
  }
}

/** The detail on a card of a category list. */
export function categoryDetail(o: Occurrence): string {
  if (o.type === 'Atraso') return lateness(o);
  if (o.type === 'Aviso') return `De ${formatShortDate(o.date)} até ${endOf(o)}`;
  return tableDetail(o);
}
