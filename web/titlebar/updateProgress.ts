// What the host reports about an update and how the title bar reads it.

export const UPDATE_CHECK_INTERVAL_MS = 14_400_000; // 4 hours
export const UPDATE_RECHECK_AFTER_MS = 900_000; // 15 minutes
export const FIRST_CHECK_DELAY_MS = 10_000;
export const UPDATE_PROGRESS_EVENT = 'desktop:update-progress';

export interface UpdateInfo {
  version: string;
  notes: string;
}

export interface UpdateProgress {
  downloaded: number;
  total: number | null;
  finished: boolean;
}

/** Download percent 0–100, or null while the size is unknown. */
export function updateProgressPercent(progress: UpdateProgress): number | null {
  if (progress.finished) return 100;
  const { total, downloaded } = progress;
  if (typeof total !== 'number' || !Number.isFinite(total) || total <= 0) return null;
  const percent = Math.round((downloaded / total) * 100);
  return Math.min(100, Math.max(0, percent));
}

/** A host rejection (a plain sentence) or any other failure, as text. */
export function rejectionText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}
