// Dialog building blocks over Radix Dialog: the overlay, a panel with a close cross (centred, or a
// side sheet along the left edge), and the header, footer, title and description slots every
// dialog of the application uses. Panels never outgrow the window: they scroll inside it.
import * as DialogPrimitive from "@radix-ui/react-dialog";
import { cva, type VariantProps } from "class-variance-authority";
import { X } from "lucide-react";
import type { ComponentProps } from "react";
import { cn } from "./cn";

export const Dialog = DialogPrimitive.Root;
export const DialogTrigger = DialogPrimitive.Trigger;
export const DialogClose = DialogPrimitive.Close;

const panel = cva(
  "fixed z-50 grid content-start gap-4 overflow-y-auto border bg-background shadow-lg",
  {
    variants: {
      placement: {
        center:
          "left-1/2 top-1/2 max-h-[calc(100dvh-2rem)] w-[calc(100vw-2rem)] -translate-x-1/2 -translate-y-1/2 rounded-lg p-6",
        // A side sheet: full height, a fixed width that the size variants never reach.
        left: "inset-y-0 left-0 h-dvh w-80 border-y-0 border-l-0 p-4 pt-12",
      },
      size: {
        default: "max-w-lg",
        wide: "max-w-2xl",
        xl: "max-w-3xl",
      },
    },
    defaultVariants: { placement: "center", size: "default" },
  },
);

export interface DialogContentProps
  extends ComponentProps<typeof DialogPrimitive.Content>, VariantProps<typeof panel> {
  /** Hide the close cross (for dialogs that must be answered with their own buttons). */
  hideClose?: boolean;
}

export function DialogContent({
  className,
  children,
  hideClose,
  placement,
  size,
  ...props
}: DialogContentProps) {
  return (
    <DialogPrimitive.Portal>
      <DialogPrimitive.Overlay className="fixed inset-0 z-50 bg-black/60" />
      <DialogPrimitive.Content className={cn(panel({ placement, size }), className)} {...props}>
        {children}
        {!hideClose && (
          <DialogPrimitive.Close className="absolute right-4 top-4 rounded-sm opacity-70 transition-opacity hover:opacity-100 focus:outline-none focus-visible:ring-2 focus-visible:ring-ring">
            <X className="size-4" aria-hidden />
            <span className="sr-only">Close</span>
          </DialogPrimitive.Close>
        )}
      </DialogPrimitive.Content>
    </DialogPrimitive.Portal>
  );
}

export function DialogHeader({ className, ...props }: ComponentProps<"div">) {
  return <div className={cn("flex flex-col gap-1.5 text-left", className)} {...props} />;
}

export function DialogFooter({ className, ...props }: ComponentProps<"div">) {
  return (
    <div
      className={cn("flex flex-col-reverse gap-2 sm:flex-row sm:justify-end", className)}
      {...props}
    />
  );
}

export function DialogTitle({ className, ...props }: ComponentProps<typeof DialogPrimitive.Title>) {
  return (
    <DialogPrimitive.Title
      className={cn("text-lg font-semibold leading-none", className)}
      {...props}
    />
  );
}

export function DialogDescription({
  className,
  ...props
}: ComponentProps<typeof DialogPrimitive.Description>) {
  return (
    <DialogPrimitive.Description
      className={cn("text-sm text-muted-foreground", className)}
      {...props}
    />
  );
}
