// The main frame's navigation list, in display order, with the anchors the guided tour points at:
// the rows of the page table (app/pages.ts) with their icons.
import {
  BarChart3,
  Brain,
  Calendar,
  CheckSquare,
  FileText,
  LayoutDashboard,
  SquareKanban,
  Tag,
  Timer,
  type LucideIcon,
} from "lucide-react";
import { navigationRows, type NavigationIcon } from "../app/pages";

export interface NavigationEntry {
  label: string;
  path: string;
  tourAnchor: string;
  icon: LucideIcon;
}

const icons: Record<NavigationIcon, LucideIcon> = {
  dashboard: LayoutDashboard,
  tasks: CheckSquare,
  notes: FileText,
  calendar: Calendar,
  kanban: SquareKanban,
  analytics: BarChart3,
  pomodoro: Timer,
  tags: Tag,
  embeddings: Brain,
};

export const navigationEntries: readonly NavigationEntry[] = navigationRows().map((row) => ({
  label: row.label,
  path: row.path,
  tourAnchor: row.tourAnchor,
  icon: icons[row.icon],
}));
