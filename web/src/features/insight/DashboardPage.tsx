// The dashboard screen (/dashboard): the signed-in user's summary of tasks, notes and AI usage.
// Shows its heading only until the screen itself is built.
import { ScreenPlaceholder } from "../../ui/ScreenPlaceholder";

export default function DashboardPage() {
  return <ScreenPlaceholder title="Dashboard" />;
}
