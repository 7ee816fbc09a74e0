// The profile screen (/profile): account, security, preferences, themes and data export.
// Shows its heading only until the screen itself is built.
import { ScreenPlaceholder } from "../../ui/ScreenPlaceholder";

export default function ProfilePage() {
  return (
    <ScreenPlaceholder
      title="Mon Profil"
      subtitle="Gérez vos informations personnelles et préférences"
    />
  );
}
