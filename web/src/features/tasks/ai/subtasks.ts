// Breaking a task into sub-tasks: the answer's sub-tasks become child tasks of the task, with its
// priority and tags, filed into the first folder the task is in.
import { toast } from "sonner";
import { useFolderStore, useTaskStore, type Task } from "../../../store";
import { reportAiFailure, requestSubtasks, usage } from "./aiAnswers";

export async function breakIntoSubtasks(task: Task): Promise<void> {
  try {
    const answer = await requestSubtasks(task);
    const folderId = useFolderStore.getState().getTaskFolders(task.id)[0];
    const { addTask } = useTaskStore.getState();
    const subtasks = answer.subtasks ?? [];
    await Promise.all(
      subtasks.map((subtask) =>
        addTask(
          {
            title: subtask.title,
            description: subtask.description ?? "",
            status: "todo",
            priority: task.priority,
            tags: task.tags ?? [],
            ai_generated: true,
            ai_prompts: [],
            parent_task_id: task.id,
          },
          folderId,
        ),
      ),
    );
    const created = `Created ${subtasks.length} subtasks${folderId ? " in parent folder" : ""}`;
    if (answer.fromCache) {
      toast.success("Subtasks generated from cache", { description: created });
    } else {
      toast.success("Subtasks generated successfully", { description: created + usage(answer) });
    }
  } catch (error) {
    reportAiFailure("Failed to generate subtasks", error);
  }
}
