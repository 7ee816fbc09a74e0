// The six built-in note templates: their names, icons and the markdown a new note starts with.
// Dates are those of the day the template is chosen.
import {
  BookOpen,
  CalendarDays,
  Code2,
  FileText,
  FolderKanban,
  Lightbulb,
  type LucideIcon,
} from "lucide-react";

export interface NoteTemplate {
  id: "blank" | "meeting" | "brainstorming" | "dev" | "project" | "daily-log";
  name: string;
  description: string;
  icon: LucideIcon;
  defaultTitle: string;
  defaultContent: string;
}

/** Day/month/year on two digits each for day and month ("03/03/2025"). */
export const shortDate = (day: Date) =>
  day.toLocaleDateString("fr-FR", { day: "2-digit", month: "2-digit", year: "numeric" });

/** Weekday, day, month name and year ("lundi 3 mars 2025"). */
export const longDate = (day: Date) =>
  day.toLocaleDateString("fr-FR", {
    weekday: "long",
    day: "numeric",
    month: "long",
    year: "numeric",
  });

const lines = (...rows: string[]) => rows.join("\n") + "\n";
const repeat = (count: number, block: (n: number) => string[]) =>
  Array.from({ length: count }, (_, i) => block(i + 1)).flat();
const fence = "```";

function meeting(day: Date) {
  return lines(
    "# Réunion",
    "",
    "## Date et heure",
    `- **Date**: ${shortDate(day)}`,
    "- **Durée**:",
    "- **Lieu/Visio**:",
    "",
    "## Participants",
    "-",
    "-",
    "",
    "## Ordre du jour",
    "1.",
    "2.",
    "3.",
    "",
    "## Notes",
    "### Point 1",
    "",
    "",
    "### Point 2",
    "",
    "",
    "## Décisions prises",
    "-",
    "-",
    "",
    "## Actions à suivre",
    "- [ ]",
    "- [ ]",
    "- [ ]",
    "",
    "## Prochaine réunion",
    "**Date**:",
  );
}

function brainstorming() {
  return lines(
    "# Brainstorming",
    "",
    "## Sujet",
    "**Objectif**:",
    "",
    "## Contexte",
    "",
    "",
    "## Idées",
    "",
    ...repeat(3, (n) => [
      `### Idée ${n}`,
      "**Description**:",
      "",
      "**Pour**:",
      "-",
      "",
      "**Contre**:",
      "-",
      "",
    ]),
    "## Synthèse",
    "**Meilleure(s) idée(s)**:",
    "-",
    "",
    "**Prochaines étapes**:",
    "1.",
    "2.",
    "3.",
  );
}

function dev(day: Date) {
  return lines(
    "# Notes de Développement",
    "",
    "## Contexte",
    "**Feature/Bug**:",
    "**Ticket**:",
    `**Date**: ${shortDate(day)}`,
    "",
    "## Analyse technique",
    "",
    "### Problème",
    "",
    "",
    "### Solution proposée",
    "",
    "",
    "## Implémentation",
    "",
    "### Étapes",
    "1.",
    "2.",
    "3.",
    "",
    "### Code clés",
    `${fence}typescript`,
    "// Exemple de code",
    fence,
    "",
    "### Fichiers modifiés",
    "- ``",
    "- ``",
    "",
    "## Tests",
    "",
    "### Cas de test",
    "- [ ]",
    "- [ ]",
    "",
    "### Commandes",
    `${fence}bash`,
    "npm run test",
    fence,
    "",
    "## Déploiement",
    "",
    "### Checklist",
    "- [ ] Tests passent",
    "- [ ] Code review fait",
    "- [ ] Documentation mise à jour",
    "- [ ] Prêt pour merge",
    "",
    "## Notes additionnelles",
    "",
  );
}

function project(day: Date) {
  return lines(
    "# Projet",
    "",
    "## Vue d'ensemble",
    "**Nom du projet**:",
    `**Date de début**: ${shortDate(day)}`,
    "**Date de fin prévue**:",
    "**Statut**: 🔵 En cours",
    "",
    "## Objectifs",
    "",
    "### Objectif principal",
    "",
    "",
    "### Objectifs secondaires",
    "-",
    "-",
    "",
    "## Parties prenantes",
    "- **Chef de projet**:",
    "- **Équipe**:",
    "- **Sponsors**:",
    "",
    "## Jalons (Milestones)",
    "",
    ...repeat(3, (n) => [
      `### Phase ${n} -`,
      "**Échéance**:",
      "**Objectifs**:",
      "- [ ]",
      "- [ ]",
      "",
    ]),
    "## Ressources",
    "",
    "### Budget",
    "",
    "",
    "### Outils et technologies",
    "-",
    "-",
    "",
    "## Risques identifiés",
    "| Risque | Impact | Probabilité | Mitigation |",
    "|--------|--------|-------------|------------|",
    "|        |        |             |            |",
    "",
    "## Suivi",
    `**Dernière mise à jour**: ${shortDate(day)}`,
    "",
  );
}

function dailyLog(day: Date) {
  return lines(
    `# Daily Log - ${longDate(day)}`,
    "",
    "## Objectifs du jour",
    "- [ ]",
    "- [ ]",
    "- [ ]",
    "",
    "## Accomplissements",
    "",
    ...repeat(2, (n) => [
      `### Tâche ${n}`,
      "**Status**: ✅ Terminé / 🔄 En cours / ⏸️ En attente",
      "",
      "**Notes**:",
      "",
      "",
    ]),
    "## Défis rencontrés",
    "",
    "### Défi 1",
    "**Problème**:",
    "",
    "**Solution**:",
    "",
    "## Apprentissages",
    "-",
    "-",
    "",
    "## Notes diverses",
    "",
    "",
    "## Plan pour demain",
    "1.",
    "2.",
    "3.",
    "",
    "## Humeur du jour",
    "😊 Excellent | 🙂 Bien | 😐 Moyen | 😞 Difficile",
    "",
    "**Notes**:",
  );
}

/** The templates in their fixed order, dated `day`. */
export function noteTemplates(day = new Date()): NoteTemplate[] {
  return [
    {
      id: "blank",
      name: "Note vierge",
      description: "Commencez avec une note vide",
      icon: FileText,
      defaultTitle: "",
      defaultContent: "",
    },
    {
      id: "meeting",
      name: "Réunion",
      description: "Organisez vos notes de réunion",
      icon: CalendarDays,
      defaultTitle: "Réunion - ",
      defaultContent: meeting(day),
    },
    {
      id: "brainstorming",
      name: "Brainstorming",
      description: "Capturez et organisez vos idées",
      icon: Lightbulb,
      defaultTitle: "Brainstorming - ",
      defaultContent: brainstorming(),
    },
    {
      id: "dev",
      name: "Dev",
      description: "Documentez vos notes techniques",
      icon: Code2,
      defaultTitle: "Dev - ",
      defaultContent: dev(day),
    },
    {
      id: "project",
      name: "Projet",
      description: "Planifiez et suivez vos projets",
      icon: FolderKanban,
      defaultTitle: "Projet - ",
      defaultContent: project(day),
    },
    {
      id: "daily-log",
      name: "Daily Log",
      description: "Journal quotidien de travail",
      icon: BookOpen,
      defaultTitle: `Daily Log - ${shortDate(day)}`,
      defaultContent: dailyLog(day),
    },
  ];
}
