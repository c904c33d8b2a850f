-- Schemas by business area, the domain types the client casts to, and the version table.
-- Applied as orvel_owner (db/roles.sql) into a fresh database it owns; every later file builds on
-- these names, and every object they create belongs to that role.

DO $$
BEGIN
    IF current_user <> 'orvel_owner' THEN
        RAISE EXCEPTION 'the plant schema is loaded as orvel_owner, not as %', current_user
            USING HINT = 'connect as the superuser with PGOPTIONS=''-c role=orvel_owner''';
    END IF;
END
$$;

-- public holds the version table and the functions called without a schema; it is the owner's
-- like every other schema, and nobody else creates anything in it.
ALTER SCHEMA public OWNER TO CURRENT_USER;
REVOKE CREATE ON SCHEMA public FROM PUBLIC;

CREATE SCHEMA adm_role;            -- roles given to persons
CREATE SCHEMA hrms_staffpos;       -- staff positions
CREATE SCHEMA cmn_department;      -- departments, warehouses among them
CREATE SCHEMA cmn_contractor;      -- persons and legal persons
CREATE SCHEMA cmn_inventory_items; -- items, kinds of nomenclature, item types
CREATE SCHEMA cmn_msm;             -- units of measure
CREATE SCHEMA mnf_operation;       -- operations of processes, their types and states
CREATE SCHEMA mnf_proc_tech;       -- technological processes and the per-line operation plans
CREATE SCHEMA mnf_app;             -- production requests, their lines, quantities to ship
CREATE SCHEMA mnf_doc;             -- production documents as the request report sees them
CREATE SCHEMA stk_stocks;          -- balances, receipt and issue orders, movement journal
CREATE SCHEMA stk_purchase;        -- purchase requests and their lines
CREATE SCHEMA accounts_dep;        -- shop-floor work records, time sheets, report views

-- Domain types live in public so that the client's unqualified casts (0::t_id, x::t_money)
-- resolve through the ordinary search path.
CREATE DOMAIN public.t_id AS numeric(15, 0);
CREATE DOMAIN public.t_money AS numeric(15, 4);
CREATE DOMAIN public.t_boolean AS boolean;
CREATE DOMAIN public.t_date AS date;
CREATE DOMAIN public.t_datetime AS timestamp without time zone;
CREATE DOMAIN public.t_integer AS integer;
CREATE DOMAIN public.t_float AS double precision;
CREATE DOMAIN public.t_code AS varchar(254);

-- Version of the newest client that has used the database (d = yyyymmdd, t = seconds since
-- midnight) and the decimal separator the clients must write into SQL number literals.
-- Clients read the first row only, so the table is kept to exactly one row.
CREATE TABLE public.ver (
    d integer NOT NULL,
    t integer NOT NULL,
    delim varchar(255) NOT NULL
);
CREATE UNIQUE INDEX ver_single_row ON public.ver ((true));
INSERT INTO public.ver (d, t, delim) VALUES (20000101, 0, '.');

-- Dates reach the server as dd.mm.yyyy text from the workstations; read them day first.
DO $$
BEGIN
    EXECUTE format('ALTER DATABASE %I SET DateStyle = %L', current_database(), 'ISO, DMY');
END
$$;
