// The tasks screen (/tasks): the task list, its filters and the task editor.
// Shows its heading only until the screen itself is built.
import { ScreenPlaceholder } from "../../ui/ScreenPlaceholder";

export default function TasksPage() {
  return (
    <ScreenPlaceholder title="Mes Tâches" subtitle="Organisez et suivez vos tâches efficacement" />
  );
}
