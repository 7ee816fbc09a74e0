// The tasks screen's "AI Prioritize" button and the review dialog it opens.
import { Sparkles } from "lucide-react";
import { useState } from "react";
import { useTaskStore } from "../../../store";
import { Button } from "../../../ui/Button";
import type { PrioritizationAnswer } from "./aiAnswers";
import { applyPriorities, prioritize } from "./prioritize";
import { PrioritizationDialog } from "./PrioritizationDialog";

export function PrioritizeButton() {
  const tasks = useTaskStore((s) => s.tasks);
  const [running, setRunning] = useState(false);
  const [answer, setAnswer] = useState<PrioritizationAnswer | null>(null);
  const run = async () => {
    setRunning(true);
    try {
      setAnswer(await prioritize(tasks));
    } finally {
      setRunning(false);
    }
  };
  return (
    <>
      <Button variant="outline" disabled={running} onClick={() => void run()}>
        <Sparkles /> {running ? "Analyzing..." : "AI Prioritize"}
      </Button>
      {answer && (
        <PrioritizationDialog
          answer={answer}
          tasks={tasks}
          onClose={() => setAnswer(null)}
          onApply={(chosen) => {
            setAnswer(null);
            void applyPriorities(chosen);
          }}
        />
      )}
    </>
  );
}
