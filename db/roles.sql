-- Cluster-wide roles of the plant database. Run by the superuser in database postgres; safe to
-- run again: existing roles only get their attributes, passwords, memberships and settings
-- refreshed.
--
--   orvel_owner  owns the database and every object in it; nobody logs in as it. The schema is
--                loaded by the superuser acting as it (SET ROLE orvel_owner), and only it may
--                change the schema, empty tables or write the version table.
--   orvel_look   group: reads everything, writes nothing.
--   orvel_work   group: orvel_look plus the operational data (requests, stock, shop floor,
--                purchasing, shipping, the operation plans of request lines, items' cost prices).
--   orvel_full   group: orvel_work plus the reference data and emptying the database. Every
--                login the plant makes is granted this one unless it is to be narrower.
--   sys          the built-in account the client connects with before login and when the preset
--                code is kept: a member of orvel_full that owns nothing and creates nothing.
--   brevant, kostel, miravel (orvel_work), econom (orvel_look), master (orvel_full)
--                demo logins (password "demo").

DO $$
DECLARE
    r text;
BEGIN
    FOREACH r IN ARRAY ARRAY['orvel_owner', 'orvel_look', 'orvel_work', 'orvel_full', 'sys'] LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) THEN
            EXECUTE format('CREATE ROLE %I', r);
        END IF;
    END LOOP;
END
$$;

ALTER ROLE orvel_owner WITH NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS;
ALTER ROLE orvel_look WITH NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS;
ALTER ROLE orvel_work WITH NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS;
ALTER ROLE orvel_full WITH NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS;
ALTER ROLE sys WITH LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS
    PASSWORD 'plumvex';

-- The groups nest, so a grant to a narrower group reaches the wider ones.
DO $$
BEGIN
    IF NOT pg_has_role('orvel_work', 'orvel_look', 'MEMBER') THEN
        GRANT orvel_look TO orvel_work;
    END IF;
    IF NOT pg_has_role('orvel_full', 'orvel_work', 'MEMBER') THEN
        GRANT orvel_work TO orvel_full;
    END IF;
END
$$;

-- Each demo login (and sys) belongs to exactly one of the groups. Databases loaded before the
-- groups existed granted everything to orvel_user; its members move to orvel_full (the demo
-- logins to their own group) and leave it.
DO $$
DECLARE
    login text;
    grp text;
    member_name text;
    plant_groups constant text[] := ARRAY['orvel_look', 'orvel_work', 'orvel_full', 'orvel_user'];
BEGIN
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'orvel_user') THEN
        FOR member_name IN
            SELECT m.rolname
              FROM pg_auth_members am
              JOIN pg_roles g ON g.oid = am.roleid
              JOIN pg_roles m ON m.oid = am.member
             WHERE g.rolname = 'orvel_user' LOOP
            EXECUTE format('REVOKE orvel_user FROM %I', member_name);
            IF NOT pg_has_role(member_name, 'orvel_full', 'MEMBER') THEN
                EXECUTE format('GRANT orvel_full TO %I', member_name);
            END IF;
        END LOOP;
    END IF;

    FOR login, grp IN
        SELECT * FROM (VALUES ('sys', 'orvel_full'), ('master', 'orvel_full'),
                              ('brevant', 'orvel_work'), ('kostel', 'orvel_work'),
                              ('miravel', 'orvel_work'), ('econom', 'orvel_look')) v LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = login) THEN
            EXECUTE format('CREATE ROLE %I', login);
        END IF;
        IF login <> 'sys' THEN
            EXECUTE format('ALTER ROLE %I WITH LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE'
                           ' NOREPLICATION NOBYPASSRLS PASSWORD %L', login, 'demo');
        END IF;
        FOR member_name IN
            SELECT g.rolname
              FROM pg_auth_members am
              JOIN pg_roles g ON g.oid = am.roleid
              JOIN pg_roles m ON m.oid = am.member
             WHERE m.rolname = login AND g.rolname = ANY (plant_groups) AND g.rolname <> grp LOOP
            EXECUTE format('REVOKE %I FROM %I', member_name, login);
        END LOOP;
        IF NOT EXISTS (SELECT 1
                         FROM pg_auth_members am
                         JOIN pg_roles g ON g.oid = am.roleid
                         JOIN pg_roles m ON m.oid = am.member
                        WHERE m.rolname = login AND g.rolname = grp) THEN
            EXECUTE format('GRANT %I TO %I', grp, login);
        END IF;
    END LOOP;
END
$$;

-- The old group has nothing left to do; it stays only while a database still holds its grants.
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'orvel_user') THEN
        DROP ROLE orvel_user;
    END IF;
EXCEPTION
    WHEN dependent_objects_still_exist THEN NULL;
END
$$;

-- The client writes dates as dd.mm.yyyy text; the server must read them day first whatever
-- database a login connects to (settings of a group role are not inherited, hence per login).
DO $$
DECLARE
    r text;
BEGIN
    FOREACH r IN ARRAY ARRAY['sys', 'brevant', 'kostel', 'miravel', 'econom', 'master'] LOOP
        EXECUTE format('ALTER ROLE %I SET DateStyle = %L', r, 'ISO, DMY');
    END LOOP;
END
$$;
