// The quick capture screen (/quick-capture?type=task|note): a one-step form for a task or a note.
// Shows its heading only until the screen itself is built.
import { useSearchParams } from "react-router";
import { ScreenPlaceholder } from "../../ui/ScreenPlaceholder";

export default function QuickCapturePage() {
  const [params] = useSearchParams();
  const kind = params.get("type") === "note" ? "Note" : "Task";
  return <ScreenPlaceholder title={`Quick Capture ${kind}`} />;
}
