// The modules of the application and the roles a user can have.
export type ModuleId = 'people' | 'finance' | 'transit' | 'administrative';
export type UserRole = 'admin' | 'operator';

/** The canonical module order. */
export const MODULE_IDS: readonly ModuleId[] = ['people', 'finance', 'transit', 'administrative'];
