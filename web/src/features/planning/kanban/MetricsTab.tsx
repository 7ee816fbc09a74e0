// The metrics tab: cycle and lead time, throughput, WIP overruns and how the board's tasks are
// spread over its columns.
import { useEffect, useState } from "react";
import { useBoardStore, useTaskStore, type BoardMetrics } from "../../../store";
import { Badge } from "../../../ui/Badge";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "../../../ui/Card";
import { formatHours } from "./boardView";

const percent = (count: number, total: number) => (total ? Math.round((count / total) * 100) : 0);

export default function MetricsTab({ boardId }: { boardId: string }) {
  const [metrics, setMetrics] = useState<BoardMetrics | null>(null);
  // Figures follow the tasks and columns as they change.
  const tasks = useTaskStore((s) => s.tasks);
  const columns = useBoardStore((s) => s.columns);

  useEffect(() => {
    let current = true;
    useBoardStore
      .getState()
      .getBoardMetrics(boardId)
      .then((result) => current && setMetrics(result))
      .catch(() => current && setMetrics(null));
    return () => {
      current = false;
    };
  }, [boardId, tasks, columns]);

  if (!metrics) {
    return (
      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4" aria-busy>
        {[0, 1, 2, 3].map((i) => (
          <div key={i} className="h-24 animate-pulse rounded-lg bg-muted" />
        ))}
      </div>
    );
  }
  const over = new Set(metrics.wipViolations.map((v) => v.columnId));
  const figures = [
    ["Cycle Time", formatHours(metrics.avgCycleTimeHours), "Temps moyen dans le workflow"],
    ["Lead Time", formatHours(metrics.avgLeadTimeHours), "Temps de création à fin"],
    ["Throughput", String(metrics.throughput), "Tâches terminées (7j)"],
    ["WIP Violations", String(metrics.wipViolations.length), "Colonnes en surcharge"],
  ];
  return (
    <div className="grid gap-4">
      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
        {figures.map(([title, value, note]) => (
          <Card key={title} aria-label={title}>
            <CardHeader>
              <CardDescription>{title}</CardDescription>
              <CardTitle className="text-2xl">{value}</CardTitle>
            </CardHeader>
            <CardContent className="text-xs text-muted-foreground">{note}</CardContent>
          </Card>
        ))}
      </div>
      <Card>
        <CardHeader>
          <CardTitle>Distribution des tâches</CardTitle>
          <CardDescription>Répartition des {metrics.totalTasks} tâches par colonne</CardDescription>
        </CardHeader>
        <CardContent className="grid gap-3">
          {metrics.columnDistribution.map((col) => {
            const share = percent(col.taskCount, metrics.totalTasks);
            return (
              <div key={col.columnId} className="grid gap-1">
                <div className="flex items-center gap-2 text-sm">
                  <span className="size-3 rounded-full" style={{ background: col.color }} />
                  <span className="min-w-0 flex-1 truncate">{col.columnTitle}</span>
                  {over.has(col.columnId) && <Badge tone="red">WIP!</Badge>}
                  <span>
                    {col.taskCount} tâches ({share}%)
                  </span>
                </div>
                <div className="h-2 rounded bg-muted">
                  <div
                    className="h-2 rounded"
                    style={{
                      width: `${share}%`,
                      background: over.has(col.columnId) ? "#ef4444" : col.color,
                    }}
                  />
                </div>
              </div>
            );
          })}
        </CardContent>
      </Card>
      {metrics.wipViolations.length > 0 && (
        <Card>
          <CardHeader>
            <CardTitle>Violations de limite WIP</CardTitle>
            <CardDescription>
              Ces colonnes dépassent leur limite de travaux en cours
            </CardDescription>
          </CardHeader>
          <CardContent className="grid gap-2">
            {metrics.wipViolations.map((v) => (
              <div key={v.columnId} className="flex items-center justify-between text-sm">
                {v.columnTitle}
                <Badge tone="red">
                  {v.currentCount} / {v.wipLimit}
                </Badge>
              </div>
            ))}
          </CardContent>
        </Card>
      )}
    </div>
  );
}
