// What a module declares to the frame (its texts, menu, start page and page
// table) and what the frame hands a page entry to pick its properties from.
// Adding a page is one entry in its module's module.ts.
import type { ComponentType, Dispatch, ReactNode, SetStateAction } from 'react';
import type { LucideIcon } from 'lucide-react';
import type { IsoDate, IsoMonth } from './domain/dates';
import type { ModuleId, UserRole } from './domain/modules';
import type { Employee, PlannedRecharge, RechargeEvent } from './domain/records';
import type { SliceName, StateSlices } from './domain/slices';
import type { MenuEntry } from './ui/menus';

export type Setter<T> = (value: T) => void;

/** A setter for every slice of the state document: `setEmployees`, `setEvents`, … */
type SliceSetters = { [K in SliceName as `set${Capitalize<K>}`]: Setter<StateSlices[K]> };
/** The same setters as the frame holds them: they also take an update of the current value. */
type SliceUpdaters = { [K in SliceName as `set${Capitalize<K>}`]: Dispatch<SetStateAction<StateSlices[K]>> };

/** What the modules' own state adds to the frame's values (see `ModuleManifest.useFrameState`). */
export interface ModuleValues {
  planned: PlannedRecharge[];
  openNewEmployeeForm: () => void;
  openEmployeeEditor: (employee: Employee) => void;
  toggleCritical: (employee: Employee) => void;
  dismiss: (employee: Employee, terminationDate: IsoDate, withNotice: boolean, noticeStart: IsoDate, noticeEnd: IsoDate) => void;
  onSettlementChange: (employeeId: number, paidAt: IsoDate) => void;
  onMark: (row: PlannedRecharge) => void;
  onManual: (employee: Employee) => void;
  onEditEvent: (employee: Employee, event: RechargeEvent) => void;
  onDeleteEvent: (event: RechargeEvent) => void;
}

/**
 * The frame's data slices (one per entry of the slice table, with its
 * setter), derived lists and callbacks. Pages never read
 * business data from storage themselves. A callback behind `adminOnly` is
 * absent for operators, and pages show no control for an absent callback.
 */
export interface FrameValues extends StateSlices, SliceSetters, ModuleValues {
  /** The page name in the top bar. */
  page: string;
  /** The page name when the module's menu lists it, else the module's start page. */
  menuPage: string;
  role: UserRole | undefined;
  /** The signed-in user's stores (["*"]: all, also while there is no user). */
  storeAccess: string[];
  adminOnly: <T>(value: T) => T | undefined;

  activeEmployees: Employee[];
  filteredEmployees: Employee[];
  financeEmployees: Employee[];
  referenceDate: IsoDate;
  period: IsoMonth;
  setPeriod: Setter<IsoMonth>;
}

// eslint-disable-next-line @typescript-eslint/no-explicit-any
export interface PageEntry<P = any> {
  /** Names the page component; the page area starts afresh when it changes. */
  route: string;
  /** The page name it shows; none on an entry that shows every name of its module. */
  page?: string;
  component: ComponentType<P>;
  props: (frame: FrameValues) => P;
}

/** A page entry whose properties are checked against its component. */
export function pageEntry<P>(entry: { route: string; page?: string; component: ComponentType<P>; props: (frame: FrameValues) => NoInfer<P> }): PageEntry {
  return entry;
}

export interface ModuleManifest {
  id: ModuleId;
  /** The module picker's card. */
  card: { icon: LucideIcon; title: string; text: string; action: string };
  /** The top bar's module title. */
  title: string;
  /** The sidebar's caption. */
  caption: string;
  menu: MenuEntry[];
  startPage: string;
  /** The first entry with the page's name shows it; a name none has falls to the last entry. */
  pages: PageEntry[];
  /**
   * The module's own state in the frame (its dialogs and what opens them),
   * kept whichever module is shown. The frame calls every module's, in the
   * fixed order of its module list, at every render: it is a React hook.
   */
  useFrameState?: (input: FrameStateInput) => ModuleFrameState;
}

/** What the frame gives a module's state. */
export interface FrameStateInput extends StateSlices, SliceUpdaters {
  /** The module shown, none while the picker is. */
  module: ModuleId | null;
  isAdmin: boolean;
  /** Server mode: the state document has been loaded. */
  stateLoaded: boolean;
  period: IsoMonth;
  referenceDate: IsoDate;
  /** The employees of the user's stores. */
  accessibleEmployees: Employee[];
  /** Whether a row passes the header's store and job title filters. */
  passesFilters: (row: { store?: string; role?: string }) => boolean;
}

export interface ModuleFrameState {
  values: Partial<ModuleValues>;
  /** The open dialog, if any. */
  dialogs: ReactNode;
  /** Changes when a dialog opens or closes: a failed dialog's panel starts afresh. */
  dialogKey: string;
  closeDialogs: () => void;
  /** The sidebar's and top bar's alert badge. */
  alertCount?: number;
}
