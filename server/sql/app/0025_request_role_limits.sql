-- Request roles never hold a connection for long: a statement running past statement_timeout
-- is cancelled with an error, and a transaction left idle is ended. The service applies a
-- role's settings whenever a request takes that role (db/request_tx), as SET ROLE alone would
-- not; the service role keeps the login role's.
ALTER ROLE anon SET statement_timeout = '8s';
ALTER ROLE authenticated SET statement_timeout = '8s';
ALTER ROLE anon SET idle_in_transaction_session_timeout = '60s';
ALTER ROLE authenticated SET idle_in_transaction_session_timeout = '60s';
