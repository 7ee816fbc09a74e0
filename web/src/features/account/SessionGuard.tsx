// The dashboard's gate: shows the screen once a session is found, retries on the desktop program
// and file pages (whose web view restores the session slowly), then gives the session a grace period
// before sending the user to the sign-in page. Auth events cut the wait short either way.
import { createContext, useContext, useEffect, useState, type ReactNode } from "react";
import { getAuthTimeouts, getPlatform, getSession, onAuthChange, type Session } from "../../store";
import { Spinner } from "../../ui/PageLoading";

type GuardState = { kind: "checking" } | { kind: "leaving" } | { kind: "in"; displayName: string };

const DisplayNameContext = createContext("there");

/** The signed-in user's short name (the e-mail address before "@"), for greetings. */
export function useSessionDisplayName(): string {
  return useContext(DisplayNameContext);
}

export function displayNameOf(email: string | undefined): string {
  return email?.split("@")[0] || "there";
}

function goToLogin() {
  window.location.assign("/login/");
}

export function SessionGuard({ children }: { children: ReactNode }) {
  const [state, setState] = useState<GuardState>({ kind: "checking" });

  useEffect(() => {
    const timeouts = getAuthTimeouts();
    const retries = getPlatform() !== "web";
    let decided = false;
    let timer: ReturnType<typeof setTimeout> | undefined;

    const signIn = (session: Session) => {
      decided = true;
      clearTimeout(timer);
      setState({ kind: "in", displayName: displayNameOf(session.user.email) });
    };

    const check = async (): Promise<Session | null> => {
      try {
        const { session, error } = await getSession();
        if (error) throw error;
        return session?.user ? session : null;
      } catch (error) {
        console.error("Dashboard: Error checking session:", error);
        return null;
      }
    };

    const run = async () => {
      const checks = retries ? timeouts.dashboardInitialChecks : 1;
      for (let made = 0; made < checks && !decided; made++) {
        if (made > 0) {
          await new Promise((resolve) => {
            timer = setTimeout(resolve, timeouts.dashboardCheckIntervalMs);
          });
        }
        if (decided) return;
        const session = await check();
        if (session && !decided) return signIn(session);
      }
      if (decided) return;
      timer = setTimeout(() => {
        if (!decided) goToLogin();
      }, timeouts.dashboardGracePeriodMs);
    };

    const stopWatching = onAuthChange((event, session) => {
      if (event === "SIGNED_OUT") {
        decided = true;
        clearTimeout(timer);
        setState({ kind: "leaving" });
        goToLogin();
      } else if (session?.user && !decided) {
        signIn(session);
      }
    });
    void run();
    return () => {
      decided = true;
      clearTimeout(timer);
      stopWatching();
    };
  }, []);

  if (state.kind !== "in") {
    return (
      <div className="flex min-h-[60vh] flex-col items-center justify-center gap-3">
        <Spinner className="size-8 text-primary" />
        <p className="text-sm text-muted-foreground">
          {state.kind === "leaving" ? "Redirection vers la connexion..." : "Chargement..."}
        </p>
      </div>
    );
  }
  return (
    <DisplayNameContext.Provider value={state.displayName}>{children}</DisplayNameContext.Provider>
  );
}
