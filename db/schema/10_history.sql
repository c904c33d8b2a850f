-- The history of every change, kept by the database itself: who changed which row of which
-- table, when, from where and in which transaction, with the old and new values of the columns
-- that changed. Triggers write it in the transaction of the change, so a rolled-back action
-- leaves nothing and a committed one is never missing. Logins read it; only the owner writes,
-- changes or trims it (the README says how IT trims it). Loaded after every other schema file,
-- since it watches the tables they create.

CREATE SCHEMA adm_history;  -- the history of changes

-- Pairs of column name and value as text: the triggers below find the columns an update
-- changed by taking one row's pairs from the other's, in C, without a query.
CREATE EXTENSION hstore SCHEMA adm_history;

-- One row per changed row, and one per emptied table (TRUNCATE, no key) or emptied database
-- (CLEAR, by "Очистить базу").
--   id          numbers the rows in the order they were written.
--   row_key     the row's primary key as text; null for a table without a primary key (its
--               rows are recorded whole: an UPDATE there gives the old row and the new row as
--               two rows, since nothing pairs them).
--   action      INSERT, UPDATE, DELETE, TRUNCATE or CLEAR.
--   old_values  INSERT: null; DELETE: the whole row without its nulls; UPDATE: the columns that
--               changed, with their old values.
--   new_values  INSERT: the whole row without its nulls; DELETE: null; UPDATE: the columns that
--               changed, with their new values. CLEAR: the tables it emptied.
-- An UPDATE that changes nothing leaves no row.
-- Every change of the plant pays for what this table makes a write cost, so it has one index,
-- the one the history window reads by, and no constraint the server would have to read back
-- from the catalogue for every insert: only the owner's trigger functions write it.
CREATE TABLE adm_history.change_log (
    id bigint GENERATED ALWAYS AS IDENTITY,
    changed_at timestamptz NOT NULL DEFAULT statement_timestamp(),
    login text NOT NULL DEFAULT session_user,
    client_addr inet DEFAULT inet_client_addr(),
    tx_id xid8 NOT NULL DEFAULT pg_current_xact_id(),
    schema_name text,
    table_name text,
    row_key text,
    action text NOT NULL,
    old_values jsonb,
    new_values jsonb
);
-- The history window asks for one row's changes, or a document's and its lines'.
CREATE INDEX change_log_row ON adm_history.change_log (table_name, row_key);

-- The trigger functions run with the owner's rights (nobody else may write the history) and fire
-- once for every changed row, one function for each kind of change so that none has to ask
-- which it is. They take the table's key column as their argument (none for a table without a
-- primary key). Every name in them is qualified rather than the search path set, since
-- switching the path on every call would cost more than the rest of the work.

-- A new row, whole.
CREATE FUNCTION adm_history.record_insert()
RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
AS $$
DECLARE
    new_row pg_catalog.jsonb := pg_catalog.to_jsonb(NEW);
BEGIN
    INSERT INTO adm_history.change_log (schema_name, table_name, row_key, action, new_values)
    VALUES (TG_TABLE_SCHEMA, TG_TABLE_NAME, new_row ->> TG_ARGV[0], 'INSERT',
            pg_catalog.jsonb_strip_nulls(new_row));
    RETURN NULL;
END
$$;

-- A removed row, whole.
CREATE FUNCTION adm_history.record_delete()
RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
AS $$
DECLARE
    old_row pg_catalog.jsonb := pg_catalog.to_jsonb(OLD);
BEGIN
    INSERT INTO adm_history.change_log (schema_name, table_name, row_key, action, old_values)
    VALUES (TG_TABLE_SCHEMA, TG_TABLE_NAME, old_row ->> TG_ARGV[0], 'DELETE',
            pg_catalog.jsonb_strip_nulls(old_row));
    RETURN NULL;
END
$$;

-- An updated row whose key stayed: the columns whose text changed, with their old and new
-- values; nothing when none did.
CREATE FUNCTION adm_history.record_update()
RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
AS $$
DECLARE
    old_pairs adm_history.hstore := adm_history.hstore(OLD);
    changed pg_catalog.text[] := adm_history.akeys(
        adm_history.hstore(NEW) OPERATOR(adm_history.-) old_pairs);
    unchanged pg_catalog.text[];
    new_row pg_catalog.jsonb;
BEGIN
    IF changed = '{}' THEN
        RETURN NULL;
    END IF;
    unchanged := adm_history.akeys(old_pairs OPERATOR(adm_history.-) changed);
    new_row := pg_catalog.to_jsonb(NEW);
    INSERT INTO adm_history.change_log
           (schema_name, table_name, row_key, action, old_values, new_values)
    VALUES (TG_TABLE_SCHEMA, TG_TABLE_NAME, new_row ->> TG_ARGV[0], 'UPDATE',
            pg_catalog.to_jsonb(OLD) - unchanged, new_row - unchanged);
    RETURN NULL;
END
$$;

-- A changed row that nothing pairs with its old self: one whose key itself changed (so that
-- changing a key cannot hide a change), or any changed row of a table without a key. Recorded
-- as the old row leaving and the new row arriving.
CREATE FUNCTION adm_history.record_replaced_row()
RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
AS $$
DECLARE
    old_row pg_catalog.jsonb := pg_catalog.to_jsonb(OLD);
    new_row pg_catalog.jsonb := pg_catalog.to_jsonb(NEW);
BEGIN
    INSERT INTO adm_history.change_log
           (schema_name, table_name, row_key, action, old_values, new_values)
    VALUES (TG_TABLE_SCHEMA, TG_TABLE_NAME, old_row ->> TG_ARGV[0], 'UPDATE',
            pg_catalog.jsonb_strip_nulls(old_row), NULL),
           (TG_TABLE_SCHEMA, TG_TABLE_NAME, new_row ->> TG_ARGV[0], 'UPDATE', NULL,
            pg_catalog.jsonb_strip_nulls(new_row));
    RETURN NULL;
END
$$;

-- An emptied table: one row, no key.
CREATE FUNCTION adm_history.record_truncate()
RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
AS $$
BEGIN
    INSERT INTO adm_history.change_log (schema_name, table_name, action)
    VALUES (TG_TABLE_SCHEMA, TG_TABLE_NAME, 'TRUNCATE');
    RETURN NULL;
END
$$;

REVOKE ALL ON FUNCTION adm_history.record_insert(), adm_history.record_delete(),
    adm_history.record_update(), adm_history.record_replaced_row(),
    adm_history.record_truncate() FROM PUBLIC;

-- Puts a table under watch. An update is recorded when the row's text changed (the text, not
-- the columns' equality, since some column types have none); a key that changed goes to
-- record_replaced_row. A table made later is watched by calling this as the owner.
CREATE FUNCTION adm_history.watch(tbl regclass, with_inserts boolean DEFAULT true)
RETURNS void
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    key_columns text[];
    key_column text;
    arg text := '';
BEGIN
    SELECT array_agg(a.attname::text)
      INTO key_columns
      FROM pg_index i
      JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey)
     WHERE i.indrelid = tbl AND i.indisprimary;
    -- A key of several columns is not recorded: such a table counts as one without a key.
    IF cardinality(key_columns) = 1 THEN
        key_column := key_columns[1];
        arg := quote_literal(key_column);
        EXECUTE format('CREATE TRIGGER history_update AFTER UPDATE ON %s FOR EACH ROW'
                       ' WHEN (OLD.%I IS NOT DISTINCT FROM NEW.%I)'
                       ' EXECUTE FUNCTION adm_history.record_update(%s)', tbl, key_column,
                       key_column, arg);
        EXECUTE format('CREATE TRIGGER history_key AFTER UPDATE OF %I ON %s FOR EACH ROW'
                       ' WHEN (OLD.%I IS DISTINCT FROM NEW.%I)'
                       ' EXECUTE FUNCTION adm_history.record_replaced_row(%s)',
                       key_column, tbl, key_column, key_column, arg);
    ELSE
        EXECUTE format('CREATE TRIGGER history_update AFTER UPDATE ON %s FOR EACH ROW'
                       ' WHEN (OLD::text IS DISTINCT FROM NEW::text)'
                       ' EXECUTE FUNCTION adm_history.record_replaced_row()', tbl);
    END IF;
    IF with_inserts THEN
        EXECUTE format('CREATE TRIGGER history_insert AFTER INSERT ON %s FOR EACH ROW'
                       ' EXECUTE FUNCTION adm_history.record_insert(%s)', tbl, arg);
    END IF;
    EXECUTE format('CREATE TRIGGER history_delete AFTER DELETE ON %s FOR EACH ROW'
                   ' EXECUTE FUNCTION adm_history.record_delete(%s)', tbl, arg);
    EXECUTE format('CREATE TRIGGER history_truncate AFTER TRUNCATE ON %s FOR EACH STATEMENT'
                   ' EXECUTE FUNCTION adm_history.record_truncate()', tbl);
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
