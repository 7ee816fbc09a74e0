// The texts of the landing page's feature tabs, as data so the page only lays them out.

export interface FeatureCard {
  title: string;
  text: string;
}

export interface FeatureTab {
  id: string;
  label: string;
  cards: readonly FeatureCard[];
}

export const featureTabs: readonly FeatureTab[] = [
  {
    id: "features",
    label: "Fonctionnalités Clés",
    cards: [
      { title: "Génération IA", text: "Créez des tâches, sous-tâches et suggestions de prompts." },
      {
        title: "Auto-complétion",
        text: "Suggestions contextuelles en temps réel pour vos notes.",
      },
      { title: "Organisation", text: "Dossiers imbriqués et glisser-déposer." },
      { title: "Templates", text: "5 templates professionnels pour démarrer rapidement." },
      { title: "Mode Hors-ligne", text: "Accès et modification sans connexion internet." },
      { title: "Profil Complet", text: "Avatar, thèmes, et export de données." },
    ],
  },
  {
    id: "benefits",
    label: "Avantages",
    cards: [
      {
        title: "Rapidité",
        text: "Interface ultra-réactive et suggestions IA en moins de 500ms.",
      },
      {
        title: "Sécurité Maximale",
        text: "Chiffrement AES-256 de vos notes, tâches et clés API. Vos données sont privées.",
      },
      { title: "Multi-plateforme", text: "PWA installable et synchronisation automatique." },
      {
        title: "IA Intelligente",
        text: "Cache intelligent et compression des prompts pour optimiser les coûts.",
      },
    ],
  },
  {
    id: "use-cases",
    label: "Cas d'Usage",
    cards: [
      {
        title: "Gestion de Projet",
        text: "Décomposez un projet en tâches et sous-tâches, puis suivez leur avancement.",
      },
      {
        title: "Prise de Notes en Réunion",
        text: 'Utilisez le template "Réunion" et laissez l\'IA vous suggérer des actions à entreprendre.',
      },
      {
        title: "Brainstorming",
        text: "Capturez rapidement vos idées et organisez-les dans des dossiers.",
      },
      {
        title: "Développement Logiciel",
        text: 'Utilisez le template "Dev" pour planifier vos sprints et suivre les bugs.',
      },
    ],
  },
];
