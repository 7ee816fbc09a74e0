// The terms of use (/terms). Shows its title only until the text is written.
import { LegalLayout, PendingLegalText } from "./LegalLayout";

export default function TermsPage() {
  return (
    <LegalLayout title="Conditions Générales d'Utilisation">
      <PendingLegalText />
    </LegalLayout>
  );
}
