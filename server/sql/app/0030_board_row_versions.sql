-- Boards and their columns get the row versions of tasks, notes and folders: every update raises
-- `version`, and a change replayed from an offline device names the version it was based on, so a
-- write over another device's newer row is refused as stale and merged by the client.

ALTER TABLE public.boards ADD COLUMN base_version integer;
ALTER TABLE public.board_columns ADD COLUMN base_version integer;

CREATE TRIGGER a0_row_version BEFORE INSERT OR UPDATE ON public.boards
  FOR EACH ROW EXECUTE FUNCTION private.raise_row_version();
CREATE TRIGGER a0_row_version BEFORE INSERT OR UPDATE ON public.board_columns
  FOR EACH ROW EXECUTE FUNCTION private.raise_row_version();
