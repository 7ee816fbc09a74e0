// The month grid's own layout helpers, which the month layout's tests run against.
declare module "react-big-calendar/lib/utils/eventLevels" {
  import type { DateLocalizer } from "react-big-calendar";

  export interface Accessors<T> {
    start(event: T): Date;
    end(event: T): Date;
    allDay(event: T): boolean;
  }
  export interface Segment<T> {
    event: T;
    span: number;
    left: number;
    right: number;
  }
  export function inRange<T>(
    event: T,
    start: Date,
    end: Date,
    accessors: Accessors<T>,
    localizer: DateLocalizer,
  ): boolean;
  export function sortWeekEvents<T>(
    events: T[],
    accessors: Accessors<T>,
    localizer: DateLocalizer,
  ): T[];
  export function eventSegments<T>(
    event: T,
    range: Date[],
    accessors: Accessors<T>,
    localizer: DateLocalizer,
  ): Segment<T>;
  export function eventLevels<T>(
    segments: Segment<T>[],
    limit?: number,
  ): { levels: Segment<T>[][]; extra: Segment<T>[] };
}
