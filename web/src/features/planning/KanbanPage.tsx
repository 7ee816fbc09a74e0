// The kanban screen (/kanban): boards, columns and task cards.
// Shows its heading only until the screen itself is built.
import { ScreenPlaceholder } from "../../ui/ScreenPlaceholder";

export default function KanbanPage() {
  return (
    <ScreenPlaceholder title="Kanban Board" subtitle="Visualisez et gérez votre flux de travail" />
  );
}
