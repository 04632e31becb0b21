import type { ReactNode } from 'react';
import type { LucideIcon } from 'lucide-react';
import { StatCard } from '../shared/ui/StatCard';

export interface StatCardButtonProps {
  title: string;
  value: ReactNode;
  sub: ReactNode;
  icon: LucideIcon;
  onClick?: () => void;
}

const PEOPLE_TONE = 'bg-forest-100 text-forest-800';

/** The statistics card of the people pages, always in the module's own tone. */
export function StatCardButton({ title, value, sub, icon, onClick }: StatCardButtonProps) {
  return <StatCard title={title} value={value} note={sub} icon={icon} tone={PEOPLE_TONE} onClick={onClick} />;
}
