// The pomodoro statistics screen (/pomodoro): recorded work sessions and today's figures.
// Shows its heading only until the screen itself is built.
import { ScreenPlaceholder } from "../../ui/ScreenPlaceholder";

export default function PomodoroPage() {
  return (
    <ScreenPlaceholder
      title="Statistiques Pomodoro"
      subtitle="Suivez votre productivité et vos sessions de travail"
    />
  );
}
