-- Time blocks take part in the row-version check of offline writers (0014): an update names the
-- version it was based on in `base_version`, and a write based on an older one is refused as
-- stale so the client merges instead of overwriting another device's change.

ALTER TABLE public.timeblocks ADD COLUMN base_version integer;

CREATE TRIGGER a0_row_version BEFORE INSERT OR UPDATE ON public.timeblocks
  FOR EACH ROW EXECUTE FUNCTION private.raise_row_version();
