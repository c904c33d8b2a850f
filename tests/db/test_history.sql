-- The history of changes the database keeps: what each kind of statement leaves, that nothing
-- leaves a row when nothing changed or the transaction is rolled back, that a changed key
-- cannot hide a change, and that "Очистить базу" keeps the history and signs it.

CREATE TABLE public.seen (last_id bigint);
INSERT INTO public.seen SELECT max(id) FROM adm_history.change_log;

-- The rows written since the last look, as text, in the order written; the look moves on.
CREATE FUNCTION public.new_history() RETURNS text LANGUAGE sql AS $$
    WITH r AS (
        SELECT string_agg(concat_ws(' ', h.action, h.table_name, h.row_key,
                                    h.old_values::text, h.new_values::text),
                          ' | ' ORDER BY h.id) AS t
          FROM adm_history.change_log h
         WHERE h.id > (SELECT last_id FROM public.seen)
    ), moved AS (
        UPDATE public.seen SET last_id = (SELECT max(id) FROM adm_history.change_log)
    )
    SELECT coalesce(t, '') FROM r
$$;

DO $$
DECLARE
    got text;
BEGIN
    INSERT INTO cmn_msm.msm (id, s_caption, s_identification, s_code, n_round)
    VALUES (900, 'Тонна', 'т', '168', 3);
    got := public.new_history();
    ASSERT got = 'INSERT msm 900 {"id": 900, "s_code": "168", "n_round": 3, "s_caption": "Тонна", '
                 '"s_identification": "т"}', 'insert: ' || got;

    -- Only the column that changed, with its old and new value; a null is a value too.
    UPDATE cmn_msm.msm SET n_round = 2, s_code = NULL WHERE id = 900;
    got := public.new_history();
    ASSERT got = 'UPDATE msm 900 {"s_code": "168", "n_round": 3} {"s_code": null, "n_round": 2}',
        'update: ' || got;

    UPDATE cmn_msm.msm SET n_round = n_round, s_caption = 'Тонна' WHERE id = 900;
    UPDATE cmn_msm.msm SET n_round = 5 WHERE id = -1;
    got := public.new_history();
    ASSERT got = '', 'an update that changed nothing left: ' || got;

    -- A new key: the old row leaves and the new one arrives, whole.
    UPDATE cmn_msm.msm SET id = 901, n_round = 4 WHERE id = 900;
    got := public.new_history();
    ASSERT got = 'UPDATE msm 900 {"id": 900, "n_round": 2, "s_caption": "Тонна", '
                 '"s_identification": "т"} | UPDATE msm 901 {"id": 901, "n_round": 4, '
                 '"s_caption": "Тонна", "s_identification": "т"}'
        OR got = 'UPDATE msm 901 {"id": 901, "n_round": 4, "s_caption": "Тонна", '
                 '"s_identification": "т"} | UPDATE msm 900 {"id": 900, "n_round": 2, '
                 '"s_caption": "Тонна", "s_identification": "т"}', 'key change: ' || got;

    DELETE FROM cmn_msm.msm WHERE id = 901;
    got := public.new_history();
    ASSERT got = 'DELETE msm 901 {"id": 901, "n_round": 4, "s_caption": "Тонна", '
                 '"s_identification": "т"}', 'delete: ' || got;

    -- One statement over many rows: a row each.
    UPDATE stk_stocks.stock SET reserve = reserve WHERE true;
    UPDATE cmn_department.department SET s_caption = s_caption || '.' WHERE id IN (10, 11);
    got := public.new_history();
    ASSERT got LIKE 'UPDATE department 1_ {"s_caption": "%"} {"s_caption": "%."} | '
                    'UPDATE department 1_ {"s_caption": "%"} {"s_caption": "%."}',
        'several rows: ' || got;

    -- The version row has no key: its old and new rows are recorded apart.
    UPDATE public.ver SET t = t + 1;
    got := public.new_history();
    ASSERT got LIKE 'UPDATE ver {"d": %} | UPDATE ver {"d": %}', 'keyless: ' || got;

    -- A table made later, watched by the owner, with a column type that has no equality.
    CREATE TABLE public.later (id int PRIMARY KEY, spec json);
    PERFORM adm_history.watch('public.later');
    INSERT INTO public.later VALUES (1, '{"a": 1}');
    UPDATE public.later SET spec = '{"a": 1}';
    UPDATE public.later SET spec = '[2]';
    got := public.new_history();
    ASSERT got = 'INSERT later 1 {"id": 1, "spec": {"a": 1}} | '
                 'UPDATE later 1 {"spec": {"a": 1}} {"spec": [2]}', 'json column: ' || got;
END
$$;

-- A rolled-back change leaves nothing, a committed one is there.
BEGIN;
UPDATE cmn_inventory_items.inventory_items SET cost_price = 77 WHERE id = 101;
ROLLBACK;
DO $$
BEGIN
    ASSERT public.new_history() = '', 'a rolled-back change left history';
END
$$;

-- The login, not the owner whose rights wrote the row, and the transaction of the change.
\connect - brevant
UPDATE cmn_inventory_items.inventory_items SET cost_price = 78 WHERE id = 101;
\connect - postgres
SET ROLE orvel_owner;
DO $$
DECLARE
    h record;
BEGIN
    SELECT * INTO STRICT h FROM adm_history.change_log
     WHERE id > (SELECT last_id FROM public.seen);
    ASSERT h.login = 'brevant' AND h.table_name = 'inventory_items' AND h.row_key = '101'
        AND h.new_values = '{"cost_price": 78}' AND h.tx_id IS NOT NULL, 'login: ' || h::text;
    PERFORM public.new_history();
END
$$;

-- "Очистить базу" by a full login: each table emptied leaves its row, the call signs it, and
-- what was there before stays.
CREATE TABLE public.before_clear AS SELECT count(*) AS n FROM adm_history.change_log;
\connect - master
SELECT clear_operational_data();
\connect - postgres
SET ROLE orvel_owner;
DO $$
DECLARE
    emptied text[];
    clear record;
BEGIN
    SELECT array_agg(schema_name || '.' || table_name ORDER BY id) INTO emptied
      FROM adm_history.change_log
     WHERE id > (SELECT last_id FROM public.seen) AND action = 'TRUNCATE';
    ASSERT 'stk_stocks.stock' = ANY (emptied) AND 'accounts_dep.smena' = ANY (emptied)
        AND 'stk_stocks.stk_move' = ANY (emptied), 'truncates: ' || emptied::text;
    SELECT * INTO STRICT clear FROM adm_history.change_log
     WHERE id > (SELECT last_id FROM public.seen) AND action = 'CLEAR';
    ASSERT clear.login = 'master', 'cleared by ' || clear.login;
    ASSERT clear.new_values -> 'tables' = to_jsonb(emptied), 'tables: ' || clear.new_values::text;
    ASSERT (SELECT count(*) FROM adm_history.change_log)
           >= (SELECT n FROM public.before_clear) + cardinality(emptied) + 1,
        'the history lost rows';
END
$$;

-- Reaching this line means every check above held; the runner reports failures by exit code.
