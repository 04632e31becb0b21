// The seven cards of the occurrences page and the category list each opens.
import { Bell, CalendarDays, Clock3, FileSpreadsheet, ReceiptText, TriangleAlert, Umbrella, type LucideIcon } from 'lucide-react';
import type { OccurrenceType } from '../../shared/domain/records';

export interface OccurrenceCategory {
  type: OccurrenceType;
  title: string;
  sub: string;
  icon: LucideIcon;
  heading: string;
}

export const OCCURRENCE_CATEGORIES: OccurrenceCategory[] = [
  { type: 'Falta', title: 'Faltas', sub: 'No mês selecionado', icon: TriangleAlert, heading: 'Faltas do mês' },
  { type: 'Atestado', title: 'Atestados', sub: 'No mês selecionado', icon: FileSpreadsheet, heading: 'Atestados do mês' },
  { type: 'Atraso', title: 'Atrasos', sub: 'No mês selecionado', icon: Clock3, heading: 'Atrasos do mês' },
  { type: 'Aviso', title: 'Avisos', sub: 'No mês selecionado', icon: Bell, heading: 'Avisos do mês' },
  { type: 'Férias', title: 'Férias', sub: 'No mês selecionado', icon: Umbrella, heading: 'Férias do mês' },
  { type: 'Feriado trabalhado', title: 'Feriados trabalhados', sub: 'No mês selecionado', icon: CalendarDays, heading: 'Feriados trabalhados do mês' },
  { type: 'Vale', title: 'Vales', sub: 'Descontos no mês', icon: ReceiptText, heading: 'Vales do mês' },
];
