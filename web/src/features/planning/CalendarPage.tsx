// The calendar screen (/calendar): tasks and time blocks in calendar grids.
// Shows its heading only until the screen itself is built.
import { ScreenPlaceholder } from "../../ui/ScreenPlaceholder";

export default function CalendarPage() {
  return <ScreenPlaceholder title="Calendrier" />;
}
