// A month cell's "+N more" link and the list of all the day's events it opens. The month grid is
// handed only part of a busy day (see monthCells), so the count and the list come from the full
// day rather than from what the grid holds.
import { createContext, useContext, useMemo, useState } from "react";
import { format } from "date-fns";
import { Dialog, DialogContent, DialogHeader, DialogTitle } from "../../../ui/Dialog";
import { EventLabel } from "./EventLabel";
import { getEventStyle, type CalendarEvent } from "./events";

interface Opened {
  date: Date;
  events: readonly CalendarEvent[];
}

interface DayOverflowContext {
  byDay?: ReadonlyMap<number, readonly CalendarEvent[]>;
  show(opened: Opened): void;
}

const DayOverflowEvents = createContext<DayOverflowContext | null>(null);

/**
 * Holds what the month's "+N more" links count, and the one dialog they open: a busy month has a
 * link in most cells, and a dialog each would be built again with every month shown.
 */
export function DayOverflowProvider(props: {
  byDay?: ReadonlyMap<number, readonly CalendarEvent[]>;
  onSelectEvent(event: CalendarEvent): void;
  children: React.ReactNode;
}) {
  const [opened, setOpened] = useState<Opened | null>(null);
  const { byDay } = props;
  const context = useMemo(() => ({ byDay, show: setOpened }), [byDay]);
  return (
    <DayOverflowEvents.Provider value={context}>
      {props.children}
      <Dialog open={opened !== null} onOpenChange={(open) => !open && setOpened(null)}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>{opened && format(opened.date, "EEEE, MMMM d")}</DialogTitle>
          </DialogHeader>
          {opened && (
            <DayEvents
              date={opened.date}
              events={opened.events}
              onSelect={(event) => {
                setOpened(null);
                props.onSelectEvent(event);
              }}
            />
          )}
        </DialogContent>
      </Dialog>
    </DayOverflowEvents.Provider>
  );
}

interface ShowMoreProps {
  slotDate: Date;
  /** The grid's own hidden events in this cell, and all it holds there. */
  count: number;
  events: readonly CalendarEvent[];
}

export function DayOverflow({ slotDate, count, events }: ShowMoreProps) {
  const context = useContext(DayOverflowEvents);
  const day = context?.byDay?.get(slotDate.getTime()) ?? events;
  const hidden = day.length - (events.length - count);
  if (hidden <= 0) return null;
  return (
    <button
      type="button"
      className="rbc-button-link rbc-show-more"
      onClick={(e) => {
        e.preventDefault();
        e.stopPropagation();
        context?.show({ date: slotDate, events: day });
      }}
    >
      {`+${hidden} more`}
    </button>
  );
}

/** The day's events, built only while the list is open (a busy month has thousands). */
function DayEvents(props: {
  date: Date;
  events: readonly CalendarEvent[];
  onSelect(event: CalendarEvent): void;
}) {
  return (
    <ul className="grid gap-1" aria-label={`Events of ${format(props.date, "MMMM d")}`}>
      {props.events.map((event) => (
        <li key={event.id}>
          <button
            type="button"
            className="w-full text-left"
            style={getEventStyle(event)}
            onClick={() => props.onSelect(event)}
          >
            <EventLabel event={event} />
          </button>
        </li>
      ))}
    </ul>
  );
}
