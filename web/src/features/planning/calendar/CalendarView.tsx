// The calendar grid (`CalendarView`): react-big-calendar's month, week, day and agenda views with
// its drag-and-drop addon, weeks from Monday, 15-minute slots, English texts and the event look of
// each view. Its own toolbar is hidden: the screen's header drives the view and the date.
import { useEffect, useLayoutEffect, useMemo, useState } from "react";
import { Calendar, type Formats, type View } from "react-big-calendar";
import * as dragAndDrop from "react-big-calendar/lib/addons/dragAndDrop";
import type {
  DragFromOutsideItemArgs,
  EventInteractionArgs,
} from "react-big-calendar/lib/addons/dragAndDrop";
import { differenceInCalendarDays, format, isToday } from "date-fns";
import "react-big-calendar/lib/css/react-big-calendar.css";
import "react-big-calendar/lib/addons/dragAndDrop/styles.css";
import "./calendarTheme.css";
import { DayOverflow, DayOverflowProvider } from "./DayOverflow";
import { EventLabel } from "./EventLabel";
import { getEventStyle, type CalendarEvent } from "./events";
import { localizer } from "./localizer";
import { monthCellCapacity, monthLayout } from "./monthCells";
import { AGENDA_DAYS, gridRange } from "./viewState";

// The addon ships CommonJS only, and the production bundle wraps its default export once more
// than the development server does: take the function wherever it landed.
type WithDragAndDrop = typeof dragAndDrop.default;
const wrapped = dragAndDrop as unknown as {
  default: WithDragAndDrop | { default: WithDragAndDrop };
};
const withDragAndDrop: WithDragAndDrop =
  typeof wrapped.default === "function" ? wrapped.default : wrapped.default.default;
const DnDCalendar = withDragAndDrop<CalendarEvent>(Calendar);

const range =
  (pattern: string, end: string) =>
  ({ start, end: last }: { start: Date; end: Date }) =>
    `${format(start, pattern)} – ${format(last, end)}`;

const FORMATS: Formats = {
  dayHeaderFormat: "EEEE, MMMM d",
  dayRangeHeaderFormat: range("MMM d", "MMM d, yyyy"),
  agendaHeaderFormat: range("MMM d", "MMM d, yyyy"),
  monthHeaderFormat: "MMMM yyyy",
  weekdayFormat: "EEEE",
  timeGutterFormat: "h a",
  eventTimeRangeFormat: ({ start, end }) => `${format(start, "h:mma")} – ${format(end, "h:mma")}`,
  dayFormat: "EEE d",
};

const HEX = /^#[0-9a-f]{6}$/i;

/** Week and day views: a pale fill of the colour with a bar of the full colour on the left. */
function timedStyle(event: CalendarEvent) {
  const color = event.resource.color;
  return {
    backgroundColor: HEX.test(color) ? `${color}1f` : color,
    borderLeft: `4px solid ${color}`,
    color: "var(--foreground, inherit)",
    opacity: event.resource.status === "done" ? 0.55 : 1,
  };
}

// Props the grid compares by identity, made once rather than on every render.
const VIEWS: View[] = ["month", "week", "day", "agenda"];
const COMPONENTS = { event: EventLabel };
const MONTH_COMPONENTS = { event: EventLabel, showMore: DayOverflow };
const GRID_STYLE = { height: "100%", minHeight: 560 };
const ignoreView = () => undefined;

const TODAY = { className: "rbc-today" };
const OTHER_DAY = {};
const dayProps = (day: Date) => (isToday(day) ? TODAY : OTHER_DAY);

/**
 * A ref callback for the month grid's box, its height followed as it changes, and the height of
 * one event line of the grid, measured once a line shows.
 */
function useMonthGridSize(month: boolean, events: readonly CalendarEvent[]) {
  const [node, setNode] = useState<HTMLDivElement | null>(null);
  const [height, setHeight] = useState<number>();
  const [line, setLine] = useState<number>();
  // Only while the month is shown: the other views need neither, nor the renders they cause.
  useLayoutEffect(() => {
    if (!node || !month) return;
    const observer = new ResizeObserver(([entry]) => setHeight(entry.contentRect.height));
    observer.observe(node);
    return () => observer.disconnect();
  }, [node, month]);
  useEffect(() => {
    if (line !== undefined || !node || !month || events.length === 0) return;
    // After the frame that drew them, so as not to force a layout of its own.
    const frame = requestAnimationFrame(() => {
      const segment = node.querySelector(".rbc-month-view .rbc-row-segment");
      const measured = segment?.getBoundingClientRect().height;
      if (measured) setLine(measured);
    });
    return () => cancelAnimationFrame(frame);
  }, [node, month, events, line]);
  return [setNode, height, line] as const;
}

export interface CalendarViewProps {
  view: Exclude<View, "work_week">;
  date: Date;
  events: CalendarEvent[];
  onSelectSlot(slot: { start: Date; end: Date }): void;
  onSelectEvent(event: CalendarEvent): void;
  onEventDrop(args: EventInteractionArgs<CalendarEvent>): void;
  onEventResize(args: EventInteractionArgs<CalendarEvent>): void;
  onDropFromOutside(args: DragFromOutsideItemArgs): void;
  dragFromOutsideItem(): CalendarEvent;
  onNavigate(date: Date): void;
}

export function CalendarView(props: CalendarViewProps) {
  const timed = props.view === "week" || props.view === "day";
  const eventPropGetter = useMemo(
    () => (event: CalendarEvent) => ({ style: timed ? timedStyle(event) : getEventStyle(event) }),
    [timed],
  );
  const month = props.view === "month";
  // A day of the month grid is handed only what its cell could show: the fewer, the faster the
  // grid lays out a month of thousands of events.
  const [gridRef, gridHeight, lineHeight] = useMonthGridSize(month, props.events);
  const layout = useMemo(() => {
    if (!month) return null;
    const range = gridRange("month", props.date);
    const weeks = Math.ceil((differenceInCalendarDays(range.end, range.start) + 1) / 7);
    return monthLayout(props.events, range, monthCellCapacity(gridHeight, weeks, lineHeight));
  }, [month, props.events, props.date, gridHeight, lineHeight]);
  return (
    <div ref={gridRef} className="h-full">
      <DayOverflowProvider byDay={layout?.byDay} onSelectEvent={props.onSelectEvent}>
        <DnDCalendar
          localizer={localizer}
          culture="en-US"
          formats={FORMATS}
          events={layout?.shown ?? props.events}
          view={props.view}
          views={VIEWS}
          date={props.date}
          onView={ignoreView}
          onNavigate={props.onNavigate}
          toolbar={false}
          step={15}
          timeslots={4}
          length={AGENDA_DAYS}
          popup
          selectable
          resizable
          startAccessor="start"
          endAccessor="end"
          allDayAccessor="allDay"
          eventPropGetter={eventPropGetter}
          dayPropGetter={dayProps}
          components={month ? MONTH_COMPONENTS : COMPONENTS}
          onSelectSlot={({ start, end }) => props.onSelectSlot({ start, end })}
          onSelectEvent={props.onSelectEvent}
          onEventDrop={props.onEventDrop}
          onEventResize={props.onEventResize}
          onDropFromOutside={props.onDropFromOutside}
          dragFromOutsideItem={props.dragFromOutsideItem}
          style={GRID_STYLE}
        />
      </DayOverflowProvider>
    </div>
  );
}
