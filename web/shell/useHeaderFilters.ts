// The top bar's filters: the month and day the pages refer to, the store and
// the job title.
import { useCallback, useState } from 'react';
import { currentMonth, isValidIsoDate, isValidMonth, todayIso, type IsoMonth } from '../shared/domain/dates';
import { ALL, referenceDateOf } from '../shared/domain/derived';

export function useHeaderFilters() {
  const [period, setPeriod] = useState<IsoMonth>(() => currentMonth());
  const [day, setDay] = useState(() => Number(todayIso().slice(8, 10)));
  const [selectedStore, setSelectedStore] = useState(ALL);
  const [selectedRole, setSelectedRole] = useState(ALL);

  // A date field passes through values such as year "20255" while it is typed: only a real day or month is taken.
  const setReferenceDate = useCallback((text: string) => {
    if (!isValidIsoDate(text)) return;
    setPeriod(text.slice(0, 7));
    setDay(Number(text.slice(8, 10)));
  }, []);
  const choosePeriod = useCallback((month: string) => {
    if (isValidMonth(month)) setPeriod(month);
  }, []);

  return {
    period, choosePeriod, referenceDate: referenceDateOf(period, day), setReferenceDate,
    selectedStore, setSelectedStore, selectedRole, setSelectedRole,
  };
}
