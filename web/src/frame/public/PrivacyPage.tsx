// The privacy policy (/privacy). Shows its title only until the text is written.
import { LegalLayout, PendingLegalText } from "./LegalLayout";

export default function PrivacyPage() {
  return (
    <LegalLayout title="Politique de Confidentialité">
      <PendingLegalText />
    </LegalLayout>
  );
}
