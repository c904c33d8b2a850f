-- Who may do what. Everything belongs to orvel_owner, which alone may change the schema, empty a
-- table or write the version table; no grant below gives TRUNCATE, REFERENCES, TRIGGER or CREATE
-- to anybody. Logins get their rights from the three groups of db/roles.sql, which nest:
--   orvel_look  reads every table and view of the plant;
--   orvel_work  also writes the operational data: requests, stock and its documents, the shop
--               floor's records and time sheets, purchasing, shipping, the operation plans that
--               releasing a request line writes, and the cost price that a receipt writes into
--               an item (that column only: the rest of the item is reference data);
--   orvel_full  also writes the reference data and may empty the database.
-- Server functions run with the caller's rights, so the table grants decide what they may do;
-- the few that run with the owner's rights say so where they are defined.

-- Schemas of reference data and of operational data; grants and default privileges go by them.
CREATE TEMP TABLE plant_schema (name text PRIMARY KEY, writer text NOT NULL);
INSERT INTO plant_schema VALUES
    ('adm_role', 'orvel_full'),
    ('hrms_staffpos', 'orvel_full'),
    ('cmn_department', 'orvel_full'),
    ('cmn_contractor', 'orvel_full'),
    ('cmn_inventory_items', 'orvel_full'),
    ('cmn_msm', 'orvel_full'),
    ('mnf_operation', 'orvel_full'),
    ('mnf_proc_tech', 'orvel_full'),
    ('mnf_doc', 'orvel_full'),
    ('public', 'orvel_full'),
    ('mnf_app', 'orvel_work'),
    ('stk_stocks', 'orvel_work'),
    ('stk_purchase', 'orvel_work'),
    ('accounts_dep', 'orvel_work');

DO $$
DECLARE
    s record;
    t record;
BEGIN
    FOR s IN SELECT * FROM plant_schema LOOP
        EXECUTE format('GRANT USAGE ON SCHEMA %I TO orvel_look', s.name);
        EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO orvel_look', s.name);
        EXECUTE format('GRANT USAGE ON ALL SEQUENCES IN SCHEMA %I TO %I', s.name, s.writer);
        EXECUTE format('REVOKE ALL ON ALL FUNCTIONS IN SCHEMA %I FROM PUBLIC', s.name);
        EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO orvel_work', s.name);
        -- Tables only: a simple view can be written through, with the owner's rights on the
        -- table beneath it, so views are read and never written.
        FOR t IN SELECT c.relname
                   FROM pg_class c
                   JOIN pg_namespace n ON n.oid = c.relnamespace
                  WHERE n.nspname = s.name AND c.relkind IN ('r', 'p') LOOP
            EXECUTE format('GRANT INSERT, UPDATE, DELETE ON %I.%I TO %I', s.name, t.relname,
                           s.writer);
        END LOOP;

        -- What the owner creates here later gets the same rights. A view counts as a table
        -- here: one made later that can be written through is made security_invoker, or has
        -- its writes revoked.
        EXECUTE format('ALTER DEFAULT PRIVILEGES FOR ROLE orvel_owner IN SCHEMA %I'
                       ' GRANT SELECT ON TABLES TO orvel_look', s.name);
        EXECUTE format('ALTER DEFAULT PRIVILEGES FOR ROLE orvel_owner IN SCHEMA %I'
                       ' GRANT INSERT, UPDATE, DELETE ON TABLES TO %I', s.name, s.writer);
        EXECUTE format('ALTER DEFAULT PRIVILEGES FOR ROLE orvel_owner IN SCHEMA %I'
                       ' GRANT USAGE ON SEQUENCES TO %I', s.name, s.writer);
        EXECUTE format('ALTER DEFAULT PRIVILEGES FOR ROLE orvel_owner IN SCHEMA %I'
                       ' GRANT EXECUTE ON FUNCTIONS TO orvel_work', s.name);
    END LOOP;
END
$$;
-- A function is no longer everybody's to call the moment it is made.
ALTER DEFAULT PRIVILEGES FOR ROLE orvel_owner REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;

-- Written by the stock trigger alone, with the owner's rights: the client only reads it.
REVOKE INSERT, UPDATE, DELETE ON stk_stocks.stk_move FROM orvel_work;

-- The operational parts of reference schemas: the operation plans of request lines, and the
-- cost price a receipt writes into an item.
GRANT INSERT, UPDATE, DELETE ON mnf_proc_tech.tp_operation TO orvel_work;
GRANT UPDATE (cost_price) ON cmn_inventory_items.inventory_items TO orvel_work;

-- The version row: every client stamps it through stamp_version, nobody writes it directly.
REVOKE INSERT, UPDATE, DELETE ON public.ver FROM orvel_full;
GRANT EXECUTE ON FUNCTION public.stamp_version(integer, integer) TO PUBLIC;

-- Emptying the database is the full group's; truncate_tables stays the owner's.
REVOKE EXECUTE ON FUNCTION public.clear_operational_data() FROM orvel_work;
GRANT EXECUTE ON FUNCTION public.clear_operational_data() TO orvel_full;
REVOKE EXECUTE ON FUNCTION public.truncate_tables(text) FROM orvel_work;

GRANT USAGE ON TYPE t_id, t_money, t_boolean, t_date, t_datetime, t_integer, t_float, t_code
    TO orvel_look;

DROP TABLE plant_schema;
