// The colour theme: "light", "dark" or "system" (follows the operating system), kept in local
// storage under "theme" and applied as a class on the document root. Colour transitions are held
// off for the frame in which the class changes, so the switch does not animate every surface.
import { create } from "zustand";

export type Theme = "light" | "dark" | "system";
export const THEME_STORAGE_KEY = "theme";

const DARK_QUERY = "(prefers-color-scheme: dark)";

function storedTheme(): Theme {
  try {
    const value = localStorage.getItem(THEME_STORAGE_KEY);
    return value === "light" || value === "dark" || value === "system" ? value : "system";
  } catch {
    return "system";
  }
}

function systemIsDark(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia(DARK_QUERY).matches;
}

export function resolvedTheme(theme: Theme): "light" | "dark" {
  return theme === "system" ? (systemIsDark() ? "dark" : "light") : theme;
}

export function applyTheme(theme: Theme, root: HTMLElement = document.documentElement): void {
  const resolved = resolvedTheme(theme);
  if (root.classList.contains(resolved)) return;
  const freeze = document.createElement("style");
  freeze.textContent = "*,*::before,*::after{transition:none!important}";
  document.head.appendChild(freeze);
  root.classList.remove("light", "dark");
  root.classList.add(resolved);
  root.style.colorScheme = resolved;
  // Reading a style forces the new colours to apply before transitions come back.
  void window.getComputedStyle(root).opacity;
  setTimeout(() => freeze.remove(), 1);
}

/** The theme toggle's rule: from "dark" to "light", from anything else to "dark". */
export function toggledTheme(theme: Theme): Theme {
  return theme === "dark" ? "light" : "dark";
}

interface ThemeState {
  theme: Theme;
  setTheme(theme: Theme): void;
  toggleTheme(): void;
}

export const useTheme = create<ThemeState>()((set, get) => ({
  theme: storedTheme(),
  setTheme(theme) {
    try {
      localStorage.setItem(THEME_STORAGE_KEY, theme);
    } catch {
      // the choice still holds for this page
    }
    set({ theme });
    applyTheme(theme);
  },
  toggleTheme() {
    get().setTheme(toggledTheme(get().theme));
  },
}));

/** Applies the stored theme and follows the operating system while the theme is "system". */
export function startTheme(): () => void {
  applyTheme(useTheme.getState().theme);
  if (typeof window.matchMedia !== "function") return () => {};
  const media = window.matchMedia(DARK_QUERY);
  const follow = () => {
    if (useTheme.getState().theme === "system") applyTheme("system");
  };
  media.addEventListener("change", follow);
  return () => media.removeEventListener("change", follow);
}
