// Changes of the employee list made by the frame's callbacks. Stand-ins until
// the people module lands.
import type { IsoDate } from '../app/dates';
import type { Employee } from '../app/records';

export function saveEmployeeInList(list: Employee[], record: Employee, editing: boolean): Employee[] {
  if (editing && list.some((e) => e.id === record.id)) return list.map((e) => (e.id === record.id ? record : e));
  return [record, ...list];
}

export function toggleCriticalInList(list: Employee[], employee: Employee): Employee[] {
  return list.map((e) => (e.id === employee.id ? { ...e, experienceCritical: !(e.experienceCritical === true) } : e));
}

export function dismissInList(
  list: Employee[], _employee: Employee, _terminationDate: IsoDate, _withNotice: boolean, _noticeStart: IsoDate, _noticeEnd: IsoDate, _now: Date,
): Employee[] {
  return list;
}
