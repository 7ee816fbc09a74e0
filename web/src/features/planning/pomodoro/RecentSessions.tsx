// The ten latest sessions: a green (completed) or red (interrupted) dot, minutes and end time.
import type { PomodoroSession } from "../../../store";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "../../../ui/Card";
import { cn } from "../../../ui/cn";

const endTime = new Intl.DateTimeFormat("fr-FR", { dateStyle: "medium", timeStyle: "short" });

export function RecentSessions({ sessions }: { sessions: PomodoroSession[] }) {
  return (
    <Card>
      <CardHeader>
        <CardTitle className="text-lg">Sessions récentes</CardTitle>
        <CardDescription>Vos 10 dernières sessions Pomodoro</CardDescription>
      </CardHeader>
      <CardContent>
        {sessions.length === 0 ? (
          <p className="text-sm text-muted-foreground">
            Aucune session enregistrée. Commencez votre premier Pomodoro !
          </p>
        ) : (
          <ul className="grid gap-2" aria-label="Sessions récentes">
            {sessions.map((session) => (
              <li
                key={session.id}
                className="flex items-center gap-3 rounded-md border px-3 py-2 text-sm"
              >
                <span
                  aria-hidden
                  className={cn(
                    "size-2.5 rounded-full",
                    session.was_interrupted ? "bg-red-500" : "bg-green-500",
                  )}
                />
                <span className="font-medium">{session.duration_minutes} minutes</span>
                <span className="text-muted-foreground">
                  {endTime.format(session.completed_at)}
                </span>
                <span className="ml-auto">
                  {session.was_interrupted ? "Interrompue" : "Complétée"}
                </span>
              </li>
            ))}
          </ul>
        )}
      </CardContent>
    </Card>
  );
}
