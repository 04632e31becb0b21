// The people module's state in the frame: the employee form (new or editing)
// and what opens it, the register's actions, and the sex completion.
import { useCallback, useState } from 'react';
import type { IsoDate } from '../shared/domain/dates';
import type { Employee } from '../shared/domain/records';
import { lazyPage } from '../shared/lazyPage';
import type { FrameStateInput, ModuleFrameState } from '../shared/module';
import { dismissInList, saveEmployeeInList, toggleCriticalInList } from './employeeActions';
import { recordSettlement } from './settlement';
import { useGenderCompletion } from './useGenderCompletion';

const EmployeeFormModal = lazyPage(() => import('./EmployeeFormModal'), (m) => m.EmployeeFormModal);

export function usePeopleFrameState(input: FrameStateInput): ModuleFrameState {
  const { employees, setEmployees, financialEntries, setFinancialEntries, stateLoaded, isAdmin } = input;
  const [formOpen, setFormOpen] = useState(false);
  const [editingEmployee, setEditingEmployee] = useState<Employee | null>(null);

  useGenderCompletion({ employees, setEmployees, stateLoaded, isAdmin });

  const openNewEmployeeForm = useCallback(() => {
    setEditingEmployee(null);
    setFormOpen(true);
  }, []);
  const openEmployeeEditor = useCallback(
    (record: Employee) => {
      setEditingEmployee(employees.find((e) => e.id === record.id) ?? record);
      setFormOpen(true);
    },
    [employees],
  );
  const closeForm = useCallback(() => {
    setFormOpen(false);
    setEditingEmployee(null);
  }, []);
  const saveEmployee = useCallback(
    (record: Employee) => setEmployees((list) => saveEmployeeInList(list, record, editingEmployee)),
    [editingEmployee, setEmployees],
  );
  const toggleCritical = useCallback((employee: Employee) => setEmployees((list) => toggleCriticalInList(list, employee)), [setEmployees]);
  const dismiss = useCallback(
    (employee: Employee, terminationDate: IsoDate, withNotice: boolean, noticeStart: IsoDate, noticeEnd: IsoDate) =>
      setEmployees((list) => dismissInList(list, employee, terminationDate, withNotice, noticeStart, noticeEnd, new Date())),
    [setEmployees],
  );
  const onSettlementChange = useCallback(
    (employeeId: number, paidAt: IsoDate) => {
      const next = recordSettlement(employees, financialEntries, employeeId, paidAt, new Date());
      setEmployees(next.employees);
      setFinancialEntries(next.entries);
    },
    [employees, financialEntries, setEmployees, setFinancialEntries],
  );

  return {
    values: { openNewEmployeeForm, openEmployeeEditor, toggleCritical, dismiss, onSettlementChange },
    dialogs: formOpen ? (
      <EmployeeFormModal
        close={closeForm} add={saveEmployee} stores={input.stores} positions={input.positions}
        unregisteredReasons={input.unregisteredReasons} initial={editingEmployee} rows={employees}
      />
    ) : null,
    dialogKey: String(formOpen),
    closeDialogs: closeForm,
  };
}
