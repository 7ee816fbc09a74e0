// The editor's save badge, worked out when the screen is drawn.

export function saveStatus(saving: boolean, lastSaved: Date | null, now = new Date()): string {
  if (saving) return "Enregistrement...";
  if (!lastSaved) return "Non enregistré";
  const seconds = (now.getTime() - lastSaved.getTime()) / 1000;
  if (seconds < 60) return "Enregistré à l'instant";
  if (seconds < 3600) return `Enregistré il y a ${Math.floor(seconds / 60)} min`;
  const time = lastSaved.toLocaleTimeString("fr-FR", { hour: "2-digit", minute: "2-digit" });
  return `Enregistré à ${time}`;
}
