import { useMemo, useState } from 'react';
import { Bell, Clock3, TriangleAlert, Umbrella, UserRound, Users, type LucideIcon } from 'lucide-react';
import { formatDateBR, monthLabel, todayIso, type IsoDate } from '../shared/domain/dates';
import { isFormallyEmployed, type Employee, type FinancialEntry, type Occurrence } from '../shared/domain/records';
import { PageHeader } from '../shared/ui/PageHeader';
import { CategoryListModal } from '../shared/ui/CategoryListModal';
import { CARD } from '../shared/ui/styles';
import { MoreItems, useIncrementalRows } from '../shared/ui/incrementalRows';
import { experienceDeadlines } from '../shared/domain/experience';
import {
  activeEmployees, criticalEmployees, experiencesEnding, frequencyRanking, noticeBoard, onVacation, pendingSettlements, servingNotice,
  staffPerStore, upcomingBirthdays, withoutFormalEmployment, type RankingLine,
} from './overview';
import { StaffControlTable } from './StaffControlTable';
import { StatCardButton } from './StatCardButton';

export interface PeopleOverviewPageProps {
  rows: Employee[];
  occurrences: Occurrence[];
  financialEntries: FinancialEntry[];
  onEdit?: (employee: Employee) => void;
  onSettlementChange?: (employeeId: number, paidAt: IsoDate) => void;
}

// The panels below the cards hold one card per employee concerned: a large register lays
// out a screenful at first and the rest as the panel scrolls into view.
const FIRST_PANEL_CARDS = 6;

interface OpenList {
  title: string;
  rows: Employee[];
}

function PanelHead({ title, sub }: { title: string; sub?: string }) {
  return (
    <div className="mb-4">
      <h2 className="text-lg font-bold text-slate-900">{title}</h2>
      {sub ? <p className="text-sm text-slate-500">{sub}</p> : null}
    </div>
  );
}

function Ranking({ title, lines, one, many }: { title: string; lines: RankingLine[]; one: string; many: string }) {
  return (
    <div className="rounded-2xl border border-slate-200 p-4">
      <p className="font-bold text-slate-900">{title}</p>
      <p className="mb-3 text-xs text-slate-500">Ranking do mês</p>
      {lines.length === 0 ? (
        <p className="text-sm text-slate-500">Nenhum registro neste mês.</p>
      ) : (
        <ol className="space-y-2">
          {lines.map((line, i) => (
            <li key={line.employee.id} className="flex items-center gap-3">
              <span className="grid h-7 w-7 shrink-0 place-items-center rounded-full bg-slate-100 text-xs font-bold text-slate-700">{i + 1}</span>
              <div className="min-w-0 flex-1">
                <p className="truncate text-sm font-semibold text-slate-900" title={line.employee.employee}>{line.employee.employee}</p>
                <p className="truncate text-xs text-slate-500">{line.employee.store}</p>
              </div>
              <span className="shrink-0 text-sm font-bold text-slate-700">{line.count} {line.count === 1 ? one : many}</span>
            </li>
          ))}
        </ol>
      )}
    </div>
  );
}

export function PeopleOverviewPage({ rows, occurrences, financialEntries, onEdit, onSettlementChange }: PeopleOverviewPageProps) {
  const [open, setOpen] = useState<OpenList | null>(null);
  const today = todayIso();
  const month = monthLabel(today.slice(0, 7));

  // Recomputed only when the data or the day change, not when a list opens or closes.
  const figures = useMemo(() => {
    const active = activeEmployees(rows, today);
    const experiences = experiencesEnding(active, today);
    const critical = criticalEmployees(active);
    return {
      active,
      experiences,
      board: noticeBoard(critical, experiences),
      notice: servingNotice(rows, occurrences, today),
      pending: pendingSettlements(rows, financialEntries, today),
      unregistered: withoutFormalEmployment(active),
      critical,
      vacation: onVacation(active, occurrences, today),
      staff: staffPerStore(active),
      birthdays: upcomingBirthdays(active, today),
      faults: frequencyRanking(rows, occurrences, 'Falta', today),
      certificates: frequencyRanking(rows, occurrences, 'Atestado', today),
    };
  }, [rows, occurrences, financialEntries, today]);
  const { active, experiences, notice, pending, unregistered, critical, vacation, staff, birthdays, board } = figures;
  const boardCards = useIncrementalRows(board, null, FIRST_PANEL_CARDS);
  const birthdayCards = useIncrementalRows(birthdays, null, FIRST_PANEL_CARDS);

  const cards: Array<{ title: string; rows: Employee[]; sub: string; modal: string; icon: LucideIcon }> = [
    { title: 'Funcionários ativos', rows: active, sub: `${staff.length} lojas`, modal: 'Funcionários ativos', icon: Users },
    { title: 'Experiências vencendo', rows: experiences.map((x) => x.employee), sub: `Encerram em ${month}`, modal: `Experiências que encerram em ${month}`, icon: Clock3 },
    { title: 'Cumprindo aviso', rows: notice, sub: 'Avisos em andamento', modal: 'Funcionários cumprindo aviso', icon: TriangleAlert },
    { title: 'Acertos pendentes', rows: pending, sub: `Rescisões sem baixa em ${month}`, modal: `Rescisões pendentes de acerto em ${month}`, icon: UserRound },
    { title: 'Sem carteira assinada', rows: unregistered, sub: 'Funcionários ativos', modal: 'Funcionários sem carteira assinada', icon: TriangleAlert },
    { title: 'Funcionários críticos', rows: critical, sub: 'Acompanhamento prioritário', modal: 'Funcionários críticos', icon: Bell },
    { title: 'Funcionários de férias', rows: vacation, sub: 'Férias em andamento', modal: 'Funcionários de férias', icon: Umbrella },
  ];

  return (
    <div className="fade-in space-y-6">
      <PageHeader title="Recursos Humanos" sub="Funcionários por loja, experiências, aniversários e desligamentos" />

      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
        {cards.map((c) => (
          <StatCardButton key={c.title} title={c.title} value={c.rows.length} sub={c.sub} icon={c.icon} onClick={() => setOpen({ title: c.modal, rows: c.rows })} />
        ))}
      </div>

      <section className={CARD}>
        <PanelHead title="Indicadores de frequência" sub={`Funcionários com mais ocorrências em ${month}`} />
        <div className="grid gap-4 md:grid-cols-2">
          <Ranking title="Mais faltas" lines={figures.faults} one="falta" many="faltas" />
          <Ranking title="Mais atestados" lines={figures.certificates} one="atestado" many="atestados" />
        </div>
      </section>

      <div className="grid gap-6 lg:grid-cols-2">
        <section className={CARD}>
          <PanelHead title="Mural de avisos" sub="Críticos e experiências que encerram neste mês" />
          {board.length === 0 ? (
            <p className="text-sm text-slate-500">Nenhum aviso prioritário no momento.</p>
          ) : (
            <div className="space-y-3">
              {boardCards.shown.map((card) => {
                if ('critical' in card) {
                  const e = card.critical;
                  const d = experienceDeadlines(e);
                  return (
                    <div key={`c${e.id}`} className="rounded-2xl border border-red-200 bg-red-50 p-4 dark:border-red-500/30 dark:bg-red-500/10">
                      <div className="flex items-center justify-between gap-2">
                        <p className="font-bold text-red-900 dark:text-red-200">{e.employee}</p>
                        <span className="rounded-full bg-red-600 px-2.5 py-0.5 text-xs font-bold text-white">Crítico</span>
                      </div>
                      <p className="text-sm text-red-800 dark:text-red-300">{e.store}</p>
                      {!isFormallyEmployed(e) ? (
                        <p className="mt-1 text-sm text-red-800 dark:text-red-300">Sem carteira assinada</p>
                      ) : (
                        <p className="mt-1 text-sm text-red-800 dark:text-red-300">
                          30 dias: {d ? formatDateBR(d.first) : '-'} · Final 60 dias: {d ? formatDateBR(d.extension) : '-'}
                        </p>
                      )}
                    </div>
                  );
                }
                const x = card.experience;
                return (
                  <div key={`x${x.employee.id}`} className="rounded-2xl border border-amber-200 bg-amber-50 p-4 dark:border-amber-500/30 dark:bg-amber-500/10">
                    <p className="font-bold text-amber-900 dark:text-amber-200">{x.employee.employee}</p>
                    <p className="text-sm text-amber-800 dark:text-amber-300">
                      {x.employee.store} · {x.stage}: {formatDateBR(x.deadline)}
                    </p>
                  </div>
                );
              })}
              <MoreItems rows={boardCards} />
            </div>
          )}
        </section>

        <section className={CARD}>
          <PanelHead title="Funcionários por loja" />
          {staff.length === 0 ? (
            <p className="text-sm text-slate-500">Nenhum funcionário ativo.</p>
          ) : (
            <div className="space-y-3">
              {staff.map((s) => (
                <div key={s.store}>
                  <div className="flex justify-between text-sm">
                    <span className="font-semibold text-slate-800">{s.store}</span>
                    <span className="font-bold text-slate-700">{s.count}</span>
                  </div>
                  <div className="mt-1 h-2 rounded-full bg-slate-100">
                    <div className="h-2 rounded-full bg-forest-800 dark:bg-slate-300" style={{ width: `${s.percent}%` }} />
                  </div>
                </div>
              ))}
            </div>
          )}
        </section>
      </div>

      <section className={CARD}>
        <PanelHead title="Aniversários nos próximos 30 dias" />
        {birthdays.length === 0 ? (
          <p className="text-sm text-slate-500">Nenhum aniversário próximo cadastrado.</p>
        ) : (
          <div className="grid gap-3 sm:grid-cols-2 xl:grid-cols-3">
            {birthdayCards.shown.map((b) => (
              <div key={b.employee.id} className="flex items-center gap-3 rounded-2xl border border-slate-200 p-3">
                <span className="grid h-11 w-11 shrink-0 place-items-center rounded-xl bg-forest-100 text-lg font-bold text-forest-800">{b.date.slice(8, 10)}</span>
                <div className="min-w-0">
                  <p className="truncate text-sm font-semibold text-slate-900" title={b.employee.employee}>{b.employee.employee}</p>
                  <p className="truncate text-xs text-slate-500">{b.employee.store} · {formatDateBR(b.date)}</p>
                </div>
              </div>
            ))}
          </div>
        )}
        <MoreItems rows={birthdayCards} />
      </section>

      <section className={CARD}>
        <PanelHead title="Controle do quadro" sub="Edite a situação de RH de cada funcionário." />
        <StaffControlTable rows={active} today={today} onEdit={onEdit} />
      </section>

      {open ? (
        <CategoryListModal title={open.title} rows={open.rows} occurrences={occurrences} onSettlementChange={onSettlementChange} close={() => setOpen(null)} />
      ) : null}
    </div>
  );
}
