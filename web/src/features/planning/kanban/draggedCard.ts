// The card being dragged, as the board shows it. A drop shows in the frame after the key or button
// is released: the board clears `card` (the card under the pointer goes, the dragged one is drawn
// whole) and sets `dropped` (it shows unsynced), urgent updates that render only the overlay, that
// card and the columns' boxes. The drag library's own end of the drag, which renders every mounted
// card again, follows in a transition (`endingInTransition`), and the cards' new places with it:
// until then the library still shows them where they are going, and changing their order would
// have it measure every card at once.
import { startTransition } from "react";
import { create } from "zustand";
import type { Sensor, SensorProps } from "@dnd-kit/core";

export interface DraggedCard {
  taskId: string;
  /** The card's id among the sortables (a task without a column has one per column). */
  sortableId: string;
}

export const useDraggedCard = create<{
  card: DraggedCard | null;
  /** The task of the last drop, until its write is done. */
  dropped: string | null;
}>(() => ({ card: null, dropped: null }));

/** `Sensor` whose drop hands the drag library's updates to a transition. */
export function endingInTransition<T extends object>(sensor: Sensor<T>): Sensor<T> {
  const Base = sensor as unknown as new (props: SensorProps<T>) => object;
  const Ending = class extends Base {
    constructor(props: SensorProps<T>) {
      super({ ...props, onEnd: () => startTransition(props.onEnd) });
    }
  };
  return Ending as unknown as Sensor<T>;
}
