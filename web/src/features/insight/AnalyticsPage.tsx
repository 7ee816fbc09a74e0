// The analytics screen (/analytics): productivity figures and charts from the local tasks.
// Shows its heading only until the screen itself is built.
import { ScreenPlaceholder } from "../../ui/ScreenPlaceholder";

export default function AnalyticsPage() {
  return (
    <ScreenPlaceholder
      title="Analytics"
      subtitle="Suivez votre productivité et obtenez des insights personnalisés"
    />
  );
}
