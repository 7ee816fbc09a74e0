// The cookie policy (/cookies). Shows its title only until the text is written.
import { LegalLayout, PendingLegalText } from "./LegalLayout";

export default function CookiesPage() {
  return (
    <LegalLayout title="Politique des Cookies">
      <PendingLegalText />
    </LegalLayout>
  );
}
