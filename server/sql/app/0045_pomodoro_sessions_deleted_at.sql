-- Pomodoro sessions are pulled like every mirrored kind, and a pull of live rows filters on
-- deleted_at; sessions are never deleted by the program, so the column stays empty.
ALTER TABLE public.pomodoro_sessions ADD COLUMN deleted_at timestamptz;
