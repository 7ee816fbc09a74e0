-- A share removed or changed reaches the change feed, so the service can close the note
-- channel of a collaborator who lost access at once rather than at their next token refresh.
-- A DELETE is told only to the service role (shares carry no user_id), so no one else learns
-- of it through postgres_changes.
CREATE TRIGGER realtime_notify AFTER UPDATE OR DELETE ON public.shares
  FOR EACH ROW EXECUTE FUNCTION realtime.notify_change();
