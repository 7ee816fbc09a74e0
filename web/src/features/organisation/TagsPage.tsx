// The tags screen (/tags): creating, renaming and deleting tags.
// Shows its heading only until the screen itself is built.
import { ScreenPlaceholder } from "../../ui/ScreenPlaceholder";

export default function TagsPage() {
  return (
    <ScreenPlaceholder
      title="Tag Management"
      subtitle="Create and organize tags for your tasks and notes"
    />
  );
}
