// The statistics screen's three charts: sessions per day, completed against interrupted, and
// minutes per day over the last seven days.
import type { ReactElement } from "react";
import {
  Bar,
  BarChart,
  CartesianGrid,
  Cell,
  Line,
  LineChart,
  Pie,
  PieChart,
  ResponsiveContainer,
  Tooltip,
  XAxis,
  YAxis,
} from "recharts";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "../../../ui/Card";
import type { PomodoroSummary } from "./stats";

function ChartCard(props: { title: string; description: string; children: ReactElement }) {
  return (
    <Card>
      <CardHeader>
        <CardTitle className="text-lg">{props.title}</CardTitle>
        <CardDescription>{props.description}</CardDescription>
      </CardHeader>
      <CardContent className="h-64">
        <ResponsiveContainer width="100%" height="100%">
          {props.children}
        </ResponsiveContainer>
      </CardContent>
    </Card>
  );
}

export function PomodoroCharts({ summary }: { summary: PomodoroSummary }) {
  const shares = [
    { name: "Complétées", value: summary.completed, color: "#10b981" },
    { name: "Interrompues", value: summary.work - summary.completed, color: "#ef4444" },
  ];
  return (
    <div className="grid gap-4 lg:grid-cols-2">
      <ChartCard title="Activité des 7 derniers jours" description="Sessions et minutes par jour">
        <BarChart data={summary.lastSevenDays}>
          <CartesianGrid strokeDasharray="3 3" />
          <XAxis dataKey="day" />
          <YAxis allowDecimals={false} />
          <Tooltip />
          <Bar dataKey="sessions" name="Sessions" fill="#ef4444" />
        </BarChart>
      </ChartCard>
      <ChartCard title="Taux de complétion" description="Sessions complétées vs interrompues">
        <PieChart>
          <Pie
            data={shares}
            dataKey="value"
            nameKey="name"
            outerRadius={80}
            label={({ name, percent }) => `${name} ${Math.round((percent ?? 0) * 100)}%`}
          >
            {shares.map((share) => (
              <Cell key={share.name} fill={share.color} />
            ))}
          </Pie>
          <Tooltip />
        </PieChart>
      </ChartCard>
      <ChartCard title="Tendance des minutes de travail" description="Minutes de travail par jour">
        <LineChart data={summary.lastSevenDays}>
          <CartesianGrid strokeDasharray="3 3" />
          <XAxis dataKey="day" />
          <YAxis allowDecimals={false} />
          <Tooltip />
          <Line type="monotone" dataKey="minutes" name="Minutes" stroke="#3b82f6" />
        </LineChart>
      </ChartCard>
    </div>
  );
}
