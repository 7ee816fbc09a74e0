// The database administration screen (/admin/database): slow queries, table sizes, indexes.
// Shows its heading only until the screen itself is built.
import { ScreenPlaceholder } from "../../ui/ScreenPlaceholder";

export default function AdminDatabasePage() {
  return (
    <ScreenPlaceholder
      title="Performance Base de Données"
      subtitle="Monitoring et optimisation des requêtes"
    />
  );
}
