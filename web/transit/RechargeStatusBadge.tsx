import type { RechargeStatus } from '../shared/domain/records';
import { RECHARGE_STATUS_STYLES } from './status';

export function RechargeStatusBadge({ status }: { status: RechargeStatus }) {
  return (
    <span className={`inline-flex items-center gap-1.5 rounded-full border xl:whitespace-nowrap px-2.5 py-1 text-xs font-semibold ${RECHARGE_STATUS_STYLES[status] ?? ''}`}>
      <span className="h-1.5 w-1.5 rounded-full bg-current" aria-hidden="true" />
      {status}
    </span>
  );
}
