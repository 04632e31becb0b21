// The transit module's state in the frame: the month's recharge plan and its
// alert count, and the recharge dialogs (confirm a planned one, or record or
// edit one by hand) with what opens them.
import { useCallback, useMemo, useState } from 'react';
import type { IsoDate } from '../shared/domain/dates';
import type { Employee, PlannedRecharge, RechargeEvent } from '../shared/domain/records';
import { lazyPage } from '../shared/lazyPage';
import type { FrameStateInput, ModuleFrameState } from '../shared/module';
import { planMonthRecharges, recordRecharge, rowForEventEdit, type RechargeRecord } from './planning';
import { rechargeAlertCount } from './status';

const RechargeConfirmDialog = lazyPage(() => import('./RechargeDialogs'), (m) => m.RechargeConfirmDialog);
const RechargeEditDialog = lazyPage(() => import('./RechargeDialogs'), (m) => m.RechargeEditDialog);

export function useTransitFrameState(input: FrameStateInput): ModuleFrameState {
  const { module, accessibleEmployees, events, setEvents, period, referenceDate, passesFilters } = input;
  const [rechargeRecord, setRechargeRecord] = useState<RechargeRecord | null>(null);
  const [manualRecharge, setManualRecharge] = useState(false);

  // Only the transit module shows the plan; other modules skip its cost on every change.
  const monthPlan = useMemo(
    () => (module === 'transit' ? planMonthRecharges(accessibleEmployees, events, period, referenceDate) : []),
    [module, accessibleEmployees, events, period, referenceDate],
  );
  const planned = useMemo(() => monthPlan.filter(passesFilters), [monthPlan, passesFilters]);
  const alertCount = useMemo(() => rechargeAlertCount(planned), [planned]);

  const onMark = useCallback((row: PlannedRecharge) => {
    setManualRecharge(false);
    setRechargeRecord(row);
  }, []);
  const onManual = useCallback((employee: Employee) => {
    setManualRecharge(true);
    setRechargeRecord(employee);
  }, []);
  const onEditEvent = useCallback((employee: Employee, event: RechargeEvent) => {
    setManualRecharge(true);
    setRechargeRecord(rowForEventEdit(employee, event));
  }, []);
  const onDeleteEvent = useCallback((event: RechargeEvent) => {
    if (!window.confirm('Cancelar esta recarga do histórico?')) return;
    setEvents((list) => list.filter((e) => e.id !== event.id));
  }, [setEvents]);
  const closeRechargeDialog = useCallback(() => {
    setRechargeRecord(null);
    setManualRecharge(false);
  }, []);
  const confirmRecharge = useCallback(
    (completedDate: IsoDate, chargedDays: number, total: number) => {
      if (rechargeRecord) setEvents((list) => recordRecharge(list, rechargeRecord, completedDate, chargedDays, total));
      setRechargeRecord(null);
      setManualRecharge(false);
    },
    [rechargeRecord, setEvents],
  );

  return {
    values: { planned, onMark, onManual, onEditEvent, onDeleteEvent },
    dialogs: rechargeRecord ? (
      manualRecharge ? (
        <RechargeEditDialog record={rechargeRecord} close={closeRechargeDialog} confirm={confirmRecharge} />
      ) : (
        <RechargeConfirmDialog record={rechargeRecord} close={closeRechargeDialog} confirm={confirmRecharge} />
      )
    ) : null,
    dialogKey: String(rechargeRecord !== null),
    closeDialogs: closeRechargeDialog,
    alertCount,
  };
}
