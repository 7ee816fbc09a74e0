// Placeholders shown while a screen or dialog loads: skeletons shaped like what is coming (a page
// heading over a content block, a dialog, or three lines) and a small spinner.
import { cn } from "./cn";

export type LoadingShape = "page" | "dialog" | "default";

function Bar({ className }: { className?: string }) {
  return <div className={cn("animate-pulse rounded-md bg-muted", className)} />;
}

export function PageLoading({ shape = "page" }: { shape?: LoadingShape }) {
  return (
    <div role="status" aria-label="Chargement..." className="space-y-4 p-6">
      {shape === "page" && (
        <>
          <Bar className="h-12 w-64" />
          <Bar className="h-96 w-full" />
        </>
      )}
      {shape === "dialog" && (
        <>
          <Bar className="h-8 w-48" />
          <Bar className="h-32 w-full" />
          <div className="flex justify-end gap-2">
            <Bar className="h-9 w-24" />
            <Bar className="h-9 w-24" />
          </div>
        </>
      )}
      {shape === "default" && (
        <>
          <Bar className="h-4 w-full" />
          <Bar className="h-4 w-5/6" />
          <Bar className="h-4 w-2/3" />
        </>
      )}
    </div>
  );
}

export function Spinner({ className, label }: { className?: string; label?: string }) {
  return (
    <span
      role="status"
      aria-label={label}
      className={cn(
        "inline-block size-5 animate-spin rounded-full border-2 border-current border-t-transparent",
        className,
      )}
    />
  );
}
