// The main frame's navigation list, in display order, with the anchors the guided tour points at.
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

export interface NavigationEntry {
  label: string;
  path: string;
  tourAnchor: string;
  icon: LucideIcon;
}

export const navigationEntries: readonly NavigationEntry[] = [
  { label: "Dashboard", path: "/dashboard", tourAnchor: "dashboard", icon: LayoutDashboard },
  { label: "Tasks", path: "/tasks", tourAnchor: "tasks", icon: CheckSquare },
  { label: "Notes", path: "/notes", tourAnchor: "notes", icon: FileText },
  { label: "Calendar", path: "/calendar", tourAnchor: "calendar", icon: Calendar },
  { label: "Kanban", path: "/kanban", tourAnchor: "kanban", icon: SquareKanban },
  { label: "Analytics", path: "/analytics", tourAnchor: "analytics", icon: BarChart3 },
  { label: "Pomodoro", path: "/pomodoro", tourAnchor: "pomodoro", icon: Timer },
  { label: "Tags", path: "/tags", tourAnchor: "tags", icon: Tag },
  { label: "Embeddings", path: "/embeddings", tourAnchor: "embeddings", icon: Brain },
];
