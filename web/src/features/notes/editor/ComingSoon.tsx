// The editor header's entry points to features this build does not have yet (voice notes, tags,
// sharing, comments): present where they will be, disabled, each with a hint saying so.
import { MessageSquare, Mic, Share2, Tag } from "lucide-react";
import { UnavailableButton } from "../../../ui/Unavailable";

const VOICE_HINT_UNSAVED = "Note vocale : disponible une fois la note enregistrée";
const VOICE_HINT = "Note vocale : l'enregistrement vocal arrive bientôt";

/** The microphone; the recorder works on a saved note, so before the first save it says so. */
export function VoiceNoteButton({ saved }: { saved: boolean }) {
  return (
    <UnavailableButton
      hint={saved ? VOICE_HINT : VOICE_HINT_UNSAVED}
      size="icon"
      variant="ghost"
      aria-label="Note vocale"
    >
      <Mic />
    </UnavailableButton>
  );
}

export function TagsToggle() {
  return (
    <UnavailableButton hint="Les tags arrivent bientôt" size="sm">
      <Tag /> Tags
    </UnavailableButton>
  );
}

/** "Partager" and "Commentaires", shown once the note has an id. */
export function ShareAndComments() {
  return (
    <>
      <UnavailableButton hint="Le partage arrive bientôt" size="sm">
        <Share2 /> Partager
      </UnavailableButton>
      <UnavailableButton hint="Les commentaires arrivent bientôt" size="sm">
        <MessageSquare /> Commentaires
      </UnavailableButton>
    </>
  );
}
