// The pomodoro statistics screen (/pomodoro): today, this week, all loaded sessions, the charts
// of the last seven days and the ten latest sessions.
import { useEffect, useState } from "react";
import type { TodayStats, PomodoroSession } from "../../store";
import { Card, CardContent, CardDescription, CardHeader } from "../../ui/Card";
import { PageLayout } from "../../ui/PageLayout";
import { Spinner } from "../../ui/PageLoading";
import { usePomodoroStore } from "./pomodoro/pomodoroStore";
import { summarise } from "./pomodoro/stats";
import { PomodoroCharts } from "./pomodoro/PomodoroCharts";
import { RecentSessions } from "./pomodoro/RecentSessions";

function Figure(props: { title: string; value: string | number; detail: string }) {
  return (
    <Card>
      <CardHeader className="pb-2">
        <CardDescription>{props.title}</CardDescription>
      </CardHeader>
      <CardContent>
        <div className="text-3xl font-bold" data-testid={`figure-${props.title}`}>
          {props.value}
        </div>
        <p className="text-sm text-muted-foreground">{props.detail}</p>
      </CardContent>
    </Card>
  );
}

export default function PomodoroPage() {
  const [data, setData] = useState<{ sessions: PomodoroSession[]; today: TodayStats } | null>(null);
  // A session recorded while the screen is open shows up at once.
  const recorded = usePomodoroStore((s) => s.sessionsRecorded);

  useEffect(() => {
    let active = true;
    const store = usePomodoroStore.getState();
    Promise.all([store.getSessions(100), store.getTodayStats()])
      .then(([sessions, today]) => active && setData({ sessions, today }))
      .catch((error) => {
        console.warn("[Pomodoro] statistics not loaded:", error);
        if (active) setData({ sessions: [], today: { totalSessions: 0, totalMinutes: 0 } });
      });
    return () => {
      active = false;
    };
  }, [recorded]);

  const title = "Statistiques Pomodoro";
  const subtitle = "Suivez votre productivité et vos sessions de travail";
  if (!data) {
    return (
      <PageLayout title={title} subtitle={subtitle}>
        <div className="flex items-center gap-2 text-muted-foreground">
          <Spinner /> Chargement des statistiques...
        </div>
      </PageLayout>
    );
  }
  const summary = summarise(data.sessions);
  return (
    <PageLayout title={title} subtitle={subtitle}>
      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
        <Figure
          title="Aujourd'hui"
          value={data.today.totalSessions}
          detail={`${data.today.totalMinutes} minutes`}
        />
        <Figure
          title="Cette semaine"
          value={summary.weekSessions}
          detail={`${summary.weekMinutes} minutes`}
        />
        <Figure title="Total sessions" value={summary.work} detail={`${summary.hours} heures`} />
        <Figure
          title="Taux de complétion"
          value={`${summary.completionRate}%`}
          detail={`${summary.completed}/${summary.work} complétées`}
        />
      </div>
      <PomodoroCharts summary={summary} />
      <RecentSessions sessions={data.sessions.slice(0, 10)} />
    </PageLayout>
  );
}
