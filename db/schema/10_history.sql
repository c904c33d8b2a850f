-- The history of every change, kept by the database itself: who changed which row of which
-- table, when, from where and in which transaction, with the old and new values of the columns
-- that changed. Triggers write it in the transaction of the change, so a rolled-back action
-- leaves nothing and a committed one is never missing. Logins read it; only the owner writes,
-- changes or trims it (the README says how IT trims it). Loaded after every other schema file,
-- since it watches the tables they create.

CREATE SCHEMA adm_history;  -- the history of changes

-- One row per changed row, and one per emptied table (TRUNCATE, no key) or emptied database
-- (CLEAR, by "Очистить базу").
--   row_key     the row's primary key as text; null for a table without a primary key (its
--               rows are recorded whole: an UPDATE there gives the old row and the new row as
--               two rows, since nothing pairs them).
--   old_values  INSERT: null; DELETE: the whole row without its nulls; UPDATE: the columns that
--               changed, with their old values.
--   new_values  INSERT: the whole row without its nulls; DELETE: null; UPDATE: the columns that
--               changed, with their new values. CLEAR: the tables it emptied.
-- An UPDATE that changes nothing leaves no row.
CREATE TABLE adm_history.change_log (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    changed_at timestamptz NOT NULL DEFAULT statement_timestamp(),
    login text NOT NULL DEFAULT session_user,
    client_addr inet DEFAULT inet_client_addr(),
    tx_id xid8 NOT NULL DEFAULT pg_current_xact_id(),
    schema_name text,
    table_name text,
    row_key text,
    action text NOT NULL CHECK (action IN ('INSERT', 'UPDATE', 'DELETE', 'TRUNCATE', 'CLEAR')),
    old_values jsonb,
    new_values jsonb
);
-- The history window asks for one row's changes, or a document's and its lines'.
CREATE INDEX change_log_row ON adm_history.change_log (table_name, row_key);

-- Writes the history of one statement from its transition tables: one set-based insert per
-- statement, whatever the number of rows; each row is turned into jsonb once (the OFFSET 0
-- fences keep the planner from doing it again for every column compared). The argument is the
-- table's key column (none for a table without a primary key). An UPDATE pairs old and new rows
-- by that key. Runs with the owner's rights: nobody else may write the history.
CREATE FUNCTION adm_history.record_change()
RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    key_column text := TG_ARGV[0];
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO adm_history.change_log (schema_name, table_name, row_key, action, new_values)
        SELECT TG_TABLE_SCHEMA, TG_TABLE_NAME, r.j ->> key_column, 'INSERT', jsonb_strip_nulls(r.j)
          FROM (SELECT to_jsonb(n) AS j FROM n OFFSET 0) r;
    ELSIF TG_OP = 'DELETE' THEN
        INSERT INTO adm_history.change_log (schema_name, table_name, row_key, action, old_values)
        SELECT TG_TABLE_SCHEMA, TG_TABLE_NAME, r.j ->> key_column, 'DELETE', jsonb_strip_nulls(r.j)
          FROM (SELECT to_jsonb(o) AS j FROM o OFFSET 0) r;
    ELSIF TG_OP = 'UPDATE' AND key_column IS NULL THEN
        -- Nothing pairs the rows of a table without a key: the old rows leave, the new arrive.
        INSERT INTO adm_history.change_log (schema_name, table_name, action, old_values)
        SELECT TG_TABLE_SCHEMA, TG_TABLE_NAME, 'UPDATE', jsonb_strip_nulls(to_jsonb(o)) FROM o;
        INSERT INTO adm_history.change_log (schema_name, table_name, action, new_values)
        SELECT TG_TABLE_SCHEMA, TG_TABLE_NAME, 'UPDATE', jsonb_strip_nulls(to_jsonb(n)) FROM n;
    ELSIF TG_OP = 'UPDATE' THEN
        -- Rows whose key changed find no partner here; record_key_change has them.
        INSERT INTO adm_history.change_log
               (schema_name, table_name, row_key, action, old_values, new_values)
        SELECT TG_TABLE_SCHEMA, TG_TABLE_NAME, b.j ->> key_column, 'UPDATE', d.old_values,
               d.new_values
          FROM (SELECT to_jsonb(o) AS j FROM o OFFSET 0) a
          JOIN (SELECT to_jsonb(n) AS j FROM n OFFSET 0) b
            ON b.j -> key_column = a.j -> key_column
         CROSS JOIN LATERAL (
                SELECT jsonb_object_agg(e.key, e.value) AS old_values,
                       jsonb_object_agg(e.key, b.j -> e.key) AS new_values
                  FROM jsonb_each(a.j) e
                 WHERE e.value IS DISTINCT FROM b.j -> e.key) d
         WHERE d.old_values IS NOT NULL;
    ELSE
        INSERT INTO adm_history.change_log (schema_name, table_name, action)
        VALUES (TG_TABLE_SCHEMA, TG_TABLE_NAME, 'TRUNCATE');
    END IF;
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION adm_history.record_change() FROM PUBLIC;

-- A row whose key itself changed: recorded as its old row leaving and its new row arriving, so
-- that changing a key cannot hide a change. A row trigger that fires only when the key is set
-- and differs, so the plant's ordinary updates never pay for it.
CREATE FUNCTION adm_history.record_key_change()
RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    a jsonb := to_jsonb(OLD);
    b jsonb := to_jsonb(NEW);
BEGIN
    INSERT INTO adm_history.change_log (schema_name, table_name, row_key, action, old_values)
    VALUES (TG_TABLE_SCHEMA, TG_TABLE_NAME, a ->> TG_ARGV[0], 'UPDATE', jsonb_strip_nulls(a));
    INSERT INTO adm_history.change_log (schema_name, table_name, row_key, action, new_values)
    VALUES (TG_TABLE_SCHEMA, TG_TABLE_NAME, b ->> TG_ARGV[0], 'UPDATE', jsonb_strip_nulls(b));
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION adm_history.record_key_change() FROM PUBLIC;

-- Puts a table under watch: statement triggers for each kind of change (a trigger with
-- transition tables serves one event only), and the row trigger of a changed key. A table made
-- later is watched by calling this as the owner.
CREATE FUNCTION adm_history.watch(tbl regclass, with_inserts boolean DEFAULT true)
RETURNS void
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    key_columns text[];
    arg text := '';
BEGIN
    SELECT array_agg(a.attname::text)
      INTO key_columns
      FROM pg_index i
      JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey)
     WHERE i.indrelid = tbl AND i.indisprimary;
    -- A key of several columns is not recorded: such a table counts as one without a key.
    IF cardinality(key_columns) = 1 THEN
        arg := quote_literal(key_columns[1]);
        EXECUTE format('CREATE TRIGGER history_key AFTER UPDATE OF %I ON %s FOR EACH ROW'
                       ' WHEN (OLD.%I IS DISTINCT FROM NEW.%I)'
                       ' EXECUTE FUNCTION adm_history.record_key_change(%s)',
                       key_columns[1], tbl, key_columns[1], key_columns[1], arg);
    END IF;
    IF with_inserts THEN
        EXECUTE format('CREATE TRIGGER history_insert AFTER INSERT ON %s REFERENCING NEW TABLE AS n'
                       ' FOR EACH STATEMENT EXECUTE FUNCTION adm_history.record_change(%s)',
                       tbl, arg);
    END IF;
    EXECUTE format('CREATE TRIGGER history_update AFTER UPDATE ON %s'
                   ' REFERENCING OLD TABLE AS o NEW TABLE AS n'
                   ' FOR EACH STATEMENT EXECUTE FUNCTION adm_history.record_change(%s)', tbl, arg);
    EXECUTE format('CREATE TRIGGER history_delete AFTER DELETE ON %s REFERENCING OLD TABLE AS o'
                   ' FOR EACH STATEMENT EXECUTE FUNCTION adm_history.record_change(%s)', tbl, arg);
    EXECUTE format('CREATE TRIGGER history_truncate AFTER TRUNCATE ON %s'
                   ' FOR EACH STATEMENT EXECUTE FUNCTION adm_history.record_change(%s)', tbl, arg);
END
$$;
REVOKE ALL ON FUNCTION adm_history.watch(regclass, boolean) FROM PUBLIC;

-- Every table of the plant's schemas. The movement journal is itself a record the database
-- writes on every change of a balance: its new rows are not copied, but any change or removal
-- of them is recorded.
DO $$
DECLARE
    t record;
BEGIN
    FOR t IN SELECT c.oid, n.nspname, c.relname
               FROM pg_class c
               JOIN pg_namespace n ON n.oid = c.relnamespace
              WHERE c.relkind IN ('r', 'p')
                AND n.nspname NOT IN ('adm_history', 'information_schema')
                AND n.nspname NOT LIKE 'pg\_%'
              ORDER BY 2, 3 LOOP
        PERFORM adm_history.watch(t.oid,
                                  (t.nspname, t.relname) <> ('stk_stocks', 'stk_move'));
    END LOOP;
END
$$;

-- Read by every login, written by nobody but the owner (the triggers run with its rights). No
-- default privileges reach this schema, so what the owner adds here stays its own.
REVOKE ALL ON SCHEMA adm_history FROM PUBLIC;
GRANT USAGE ON SCHEMA adm_history TO orvel_look;
REVOKE ALL ON adm_history.change_log FROM PUBLIC;
GRANT SELECT ON adm_history.change_log TO orvel_look;
