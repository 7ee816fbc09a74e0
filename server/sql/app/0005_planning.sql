-- Planning: kanban boards and their columns, time blocks (table timeblocks, also reachable
-- under the name time_blocks), pomodoro work sessions and task reminders. All are the
-- owner's alone.

CREATE TABLE public.boards (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  title text NOT NULL DEFAULT 'Untitled Board',
  description text,
  color text DEFAULT '#6366f1',
  is_default boolean DEFAULT false,
  template_type text,
  version integer NOT NULL DEFAULT 1,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  deleted_at timestamptz
);
CREATE INDEX boards_user_idx ON public.boards (user_id, created_at);

CREATE TABLE public.board_columns (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  -- No foreign key: a column may reach the backend before its board (separate replays).
  board_id uuid NOT NULL,
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  title text NOT NULL DEFAULT 'Untitled Column',
  position integer NOT NULL DEFAULT 0,
  color text DEFAULT '#6366f1',
  wip_limit integer,
  is_done_column boolean DEFAULT false,
  version integer NOT NULL DEFAULT 1,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  deleted_at timestamptz
);
CREATE INDEX board_columns_user_idx ON public.board_columns (user_id, position);
CREATE INDEX board_columns_board_idx ON public.board_columns (board_id, position);

CREATE TABLE public.timeblocks (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  task_id uuid,
  title text NOT NULL,
  description text,
  start_time timestamptz NOT NULL,
  end_time timestamptz NOT NULL,
  color text DEFAULT '#3b82f6',
  is_locked boolean DEFAULT false,
  is_recurring boolean DEFAULT false,
  recurrence_rule text,
  recurrence_end_date timestamptz,
  recurrence_exceptions text[],
  version integer NOT NULL DEFAULT 1,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  deleted_at timestamptz,
  CHECK (end_time > start_time)
);
CREATE INDEX timeblocks_user_start_idx ON public.timeblocks (user_id, start_time);
CREATE INDEX timeblocks_task_idx ON public.timeblocks (task_id) WHERE task_id IS NOT NULL;

-- The calendar screen's name for the same records; simple enough to stay writable.
CREATE VIEW public.time_blocks WITH (security_invoker = true) AS
  SELECT * FROM public.timeblocks;

CREATE TABLE public.pomodoro_sessions (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  task_id uuid,
  session_type text NOT NULL DEFAULT 'work',
  duration_minutes integer NOT NULL DEFAULT 0,
  completed_at timestamptz NOT NULL DEFAULT now(),
  was_interrupted boolean DEFAULT false,
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX pomodoro_sessions_user_idx ON public.pomodoro_sessions (user_id, completed_at DESC);

CREATE TABLE public.reminders (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  task_id uuid NOT NULL,
  reminder_time timestamptz NOT NULL,
  notification_type text NOT NULL DEFAULT 'browser'
    CHECK (notification_type IN ('browser', 'email', 'both')),
  is_sent boolean DEFAULT false,
  is_dismissed boolean DEFAULT false,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX reminders_user_time_idx ON public.reminders (user_id, reminder_time);
CREATE INDEX reminders_task_idx ON public.reminders (task_id);

CREATE TRIGGER d_updated_at BEFORE UPDATE ON public.boards
  FOR EACH ROW EXECUTE FUNCTION private.set_updated_at();
CREATE TRIGGER d_updated_at BEFORE UPDATE ON public.board_columns
  FOR EACH ROW EXECUTE FUNCTION private.set_updated_at();
CREATE TRIGGER d_updated_at BEFORE UPDATE ON public.timeblocks
  FOR EACH ROW EXECUTE FUNCTION private.set_updated_at();
CREATE TRIGGER d_updated_at BEFORE UPDATE ON public.reminders
  FOR EACH ROW EXECUTE FUNCTION private.set_updated_at();

ALTER TABLE public.boards ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.board_columns ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.timeblocks ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.pomodoro_sessions ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.reminders ENABLE ROW LEVEL SECURITY;

CREATE POLICY boards_own ON public.boards FOR ALL TO authenticated
  USING (user_id = (SELECT auth.uid())) WITH CHECK (user_id = (SELECT auth.uid()));
CREATE POLICY board_columns_own ON public.board_columns FOR ALL TO authenticated
  USING (user_id = (SELECT auth.uid())) WITH CHECK (user_id = (SELECT auth.uid()));
CREATE POLICY timeblocks_own ON public.timeblocks FOR ALL TO authenticated
  USING (user_id = (SELECT auth.uid())) WITH CHECK (user_id = (SELECT auth.uid()));
CREATE POLICY pomodoro_sessions_own ON public.pomodoro_sessions FOR ALL TO authenticated
  USING (user_id = (SELECT auth.uid())) WITH CHECK (user_id = (SELECT auth.uid()));
CREATE POLICY reminders_own ON public.reminders FOR ALL TO authenticated
  USING (user_id = (SELECT auth.uid())) WITH CHECK (user_id = (SELECT auth.uid()));

REVOKE ALL ON public.boards, public.board_columns, public.timeblocks, public.time_blocks,
  public.pomodoro_sessions, public.reminders FROM PUBLIC, anon, authenticated;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.boards, public.board_columns, public.timeblocks,
  public.time_blocks, public.pomodoro_sessions, public.reminders TO authenticated;
GRANT ALL ON public.boards, public.board_columns, public.timeblocks, public.time_blocks,
  public.pomodoro_sessions, public.reminders TO service_role;
