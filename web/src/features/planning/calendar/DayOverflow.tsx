// A month cell's "+N more" link and the list of all the day's events it opens. The month grid is
// handed only part of a busy day (see monthCells), so the count and the list come from the full
// day rather than from what the grid holds.
import { createContext, useContext, useState } from "react";
import { format } from "date-fns";
import { Dialog, DialogContent, DialogHeader, DialogTitle } from "../../../ui/Dialog";
import { EventLabel } from "./EventLabel";
import { getEventStyle, type CalendarEvent } from "./events";

export interface DayOverflowContext {
  byDay: ReadonlyMap<number, readonly CalendarEvent[]>;
  onSelectEvent(event: CalendarEvent): void;
}

export const DayOverflowEvents = createContext<DayOverflowContext | null>(null);

interface ShowMoreProps {
  slotDate: Date;
  /** The grid's own hidden events in this cell, and all it holds there. */
  count: number;
  events: readonly CalendarEvent[];
}

export function DayOverflow({ slotDate, count, events }: ShowMoreProps) {
  const context = useContext(DayOverflowEvents);
  const [open, setOpen] = useState(false);
  const day = context?.byDay.get(slotDate.getTime()) ?? events;
  const hidden = day.length - (events.length - count);
  if (hidden <= 0) return null;
  return (
    <>
      <button
        type="button"
        className="rbc-button-link rbc-show-more"
        onClick={(e) => {
          e.preventDefault();
          e.stopPropagation();
          setOpen(true);
        }}
      >
        {`+${hidden} more`}
      </button>
      <Dialog open={open} onOpenChange={setOpen}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>{format(slotDate, "EEEE, MMMM d")}</DialogTitle>
          </DialogHeader>
          {open && (
            <DayEvents
              date={slotDate}
              events={day}
              onSelect={(event) => {
                setOpen(false);
                context?.onSelectEvent(event);
              }}
            />
          )}
        </DialogContent>
      </Dialog>
    </>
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
