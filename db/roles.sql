-- Cluster-wide roles of the plant database. Run by the superuser in database postgres; safe to
-- run again: existing roles only get their attributes, passwords and settings refreshed.
--
--   sys          the built-in account the client connects with before login and when the preset
--                code is kept; owns the database and every object in it.
--   orvel_user   group of all people who log in; every grant goes to it, never to a person.
--   brevant, kostel, miravel, econom, master
--                demo logins (password "demo"); the client restricts some of them by name.

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'sys') THEN
        CREATE ROLE sys;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'orvel_user') THEN
        CREATE ROLE orvel_user;
    END IF;
END
$$;

ALTER ROLE sys WITH LOGIN CREATEDB PASSWORD 'plumvex';
ALTER ROLE orvel_user WITH NOLOGIN;

DO $$
DECLARE
    login text;
BEGIN
    FOREACH login IN ARRAY ARRAY['brevant', 'kostel', 'miravel', 'econom', 'master'] LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = login) THEN
            EXECUTE format('CREATE ROLE %I', login);
        END IF;
        EXECUTE format('ALTER ROLE %I WITH LOGIN NOCREATEDB NOCREATEROLE PASSWORD %L', login, 'demo');
        IF NOT pg_has_role(login, 'orvel_user', 'MEMBER') THEN
            EXECUTE format('GRANT orvel_user TO %I', login);
        END IF;
    END LOOP;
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
