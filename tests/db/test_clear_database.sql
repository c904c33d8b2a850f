-- "Очистить базу": clear_operational_data, which the main window calls, and truncate_tables,
-- which it is made of.

-- What the clearing must keep, counted before it.
CREATE TABLE public.kept_before AS
SELECT 'person' AS what, count(*) AS n FROM cmn_contractor.person
UNION ALL SELECT 'item', count(*) FROM cmn_inventory_items.inventory_items
UNION ALL SELECT 'department', count(*) FROM cmn_department.department
UNION ALL SELECT 'process', count(*) FROM mnf_proc_tech.proc_tech
UNION ALL SELECT 'operation', count(*) FROM mnf_operation.operation
UNION ALL SELECT 'fatigue', count(*) FROM accounts_dep.fatigue;

-- Every table the clearing is meant to empty, with the demo plant's rows in it now.
CREATE TABLE public.to_empty AS
SELECT format('%I.%I', n.nspname, c.relname) AS tab
  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
 WHERE c.relkind = 'r' AND n.nspname IN ('mnf_app', 'stk_stocks', 'stk_purchase')
UNION ALL
SELECT unnest(ARRAY['mnf_proc_tech.tp_operation', 'accounts_dep.smena', 'accounts_dep.h_tabel']);

DO $$
DECLARE
    t text;
    n bigint;
BEGIN
    FOR t IN SELECT tab FROM public.to_empty LOOP
        EXECUTE 'SELECT count(*) FROM ' || t INTO n;
        ASSERT n > 0, t || ' has no rows to begin with; the check below would prove nothing';
    END LOOP;
END
$$;
INSERT INTO accounts_dep.person_temp (id_smena, id_person) VALUES (1, 8);

-- A plant login of the full group clears the database with the one call the client makes.
\connect - master
SELECT clear_operational_data();
\connect - postgres
SET ROLE orvel_owner;

DO $$
DECLARE
    t text;
    n bigint;
BEGIN
    FOR t IN SELECT tab FROM public.to_empty
             UNION ALL SELECT 'accounts_dep.person_temp' LOOP
        EXECUTE 'SELECT count(*) FROM ' || t INTO n;
        ASSERT n = 0, t || ' still has ' || n || ' rows';
    END LOOP;
    ASSERT NOT EXISTS (SELECT 1 FROM cmn_inventory_items.inventory_items WHERE cost_price <> 0),
        'cost prices not reset';
    ASSERT NOT EXISTS (
        SELECT 1 FROM public.kept_before k
         WHERE k.n <> CASE k.what
                        WHEN 'person' THEN (SELECT count(*) FROM cmn_contractor.person)
                        WHEN 'item' THEN (SELECT count(*) FROM cmn_inventory_items.inventory_items)
                        WHEN 'department' THEN (SELECT count(*) FROM cmn_department.department)
                        WHEN 'process' THEN (SELECT count(*) FROM mnf_proc_tech.proc_tech)
                        WHEN 'operation' THEN (SELECT count(*) FROM mnf_operation.operation)
                        WHEN 'fatigue' THEN (SELECT count(*) FROM accounts_dep.fatigue)
                      END), 'reference data was touched';
    ASSERT (SELECT count(*) FROM public.ver) = 1, 'version row lost';
END
$$;

-- The plant works on after clearing: a new request with a line can be entered.
DO $$
DECLARE
    doc integer;
BEGIN
    INSERT INTO mnf_app.app_doc (id_jur_person, id_person, d_mnf, d_out)
    VALUES (1, 2, '01.02.2025', '05.02.2025') RETURNING id INTO doc;
    INSERT INTO mnf_app.app_spec (id_ii, cnt, id_app_doc, id_ral, id_gds, price, cost_price, master_id)
    VALUES (401, 5, doc, 304, 201, 310, 0, 0);
END
$$;

-- Names that need quoting are emptied too; schemas that are not plant data are refused, and so
-- is a schema that does not exist.
CREATE SCHEMA "Архив 2020";
CREATE TABLE "Архив 2020"."Старые заявки" (id integer);
INSERT INTO "Архив 2020"."Старые заявки" VALUES (1), (2);
SELECT truncate_tables('Архив 2020');
DO $$
DECLARE
    s text;
BEGIN
    ASSERT NOT EXISTS (SELECT 1 FROM "Архив 2020"."Старые заявки"), 'quoted table not emptied';
    FOREACH s IN ARRAY ARRAY['pg_catalog', 'information_schema', 'public', 'no_such_schema'] LOOP
        BEGIN
            PERFORM truncate_tables(s);
            RAISE EXCEPTION 'truncate_tables(%) was allowed', s USING ERRCODE = 'P0099';
        EXCEPTION
            WHEN insufficient_privilege OR invalid_schema_name THEN NULL;
        END;
    END LOOP;
    ASSERT (SELECT count(*) FROM public.ver) = 1, 'version row lost';
END
$$;

-- Reaching this line means every check above held; the runner reports failures by exit code.
