// The debug screen (/debug): inspecting and clearing the local sync queue and data.
// Shows its heading only until the screen itself is built.
import { ScreenPlaceholder } from "../../ui/ScreenPlaceholder";

export default function DebugPage() {
  return <ScreenPlaceholder title="Debug Tools" />;
}
