-- Server functions the client calls by name, and the triggers that keep derived data in step.

-- Empties every table of one schema in a single TRUNCATE, so foreign keys between tables of
-- that schema do not get in the way. Only the owner may empty tables, so only the owner runs it
-- (clear_operational_data below does, for the plant's "Очистить базу"); system schemas and
-- public (which holds the version table every client checks) are refused. Identities are not
-- restarted: document numbers printed before the clearing are never handed out again.
CREATE FUNCTION public.truncate_tables(schema text)
RETURNS void
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    tables text;
BEGIN
    IF schema IS NULL OR schema IN ('public', 'information_schema') OR schema LIKE 'pg\_%' THEN
        RAISE EXCEPTION 'schema % may not be emptied', coalesce(quote_ident(schema), 'NULL')
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = schema) THEN
        RAISE EXCEPTION 'schema % does not exist', quote_ident(schema)
            USING ERRCODE = 'invalid_schema_name';
    END IF;
    SELECT string_agg(format('%I.%I', n.nspname, c.relname), ', ' ORDER BY c.relname)
      INTO tables
      FROM pg_class c
      JOIN pg_namespace n ON n.oid = c.relnamespace
     WHERE n.nspname = schema
       AND c.relkind IN ('r', 'p');
    IF tables IS NOT NULL THEN
        EXECUTE 'TRUNCATE TABLE ' || tables;
    END IF;
END
$$;
REVOKE ALL ON FUNCTION public.truncate_tables(text) FROM PUBLIC;

-- "Очистить базу": the production requests, the operation plans of their lines, the shop floor's
-- records and time grids, every warehouse document, balance and movement and all purchasing
-- data go; every item's cost price becomes 0; the reference data stays. One call, all or
-- nothing. It runs with the owner's rights, since nobody else may empty a table; who may call it
-- is set in 09_grants.sql (the full group only). The history of changes (10_history.sql) stays:
-- each emptied table leaves its TRUNCATE row there, and the call adds one row of its own saying
-- who emptied the database and which tables went.
CREATE FUNCTION public.clear_operational_data()
RETURNS void
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    PERFORM public.truncate_tables('mnf_app');
    TRUNCATE TABLE mnf_proc_tech.tp_operation, accounts_dep.smena, accounts_dep.h_tabel,
                   accounts_dep.person_temp;
    PERFORM public.truncate_tables('stk_stocks');
    PERFORM public.truncate_tables('stk_purchase');
    UPDATE cmn_inventory_items.inventory_items SET cost_price = 0;
    INSERT INTO adm_history.change_log (action, new_values)
    SELECT 'CLEAR', jsonb_build_object('tables', coalesce(jsonb_agg(h.schema_name || '.' ||
                                                                    h.table_name ORDER BY h.id),
                                                          '[]'::jsonb))
      FROM adm_history.change_log h
     WHERE h.tx_id = pg_current_xact_id()
       AND h.action = 'TRUNCATE';
END
$$;
REVOKE ALL ON FUNCTION public.clear_operational_data() FROM PUBLIC;

-- The version check of every client stamps the database with the build moment of the newest
-- client that has used it (p_d yyyymmdd, p_t seconds of that day); older clients are then told
-- to update. Nobody but the owner writes ver, so the stamp goes through here, with the owner's
-- rights: it only ever moves forward, and a moment that is no real day and time, or lies past
-- the server's next day, is ignored. A build cannot come from the future, and a stamp there
-- would turn every client away. Answers whether the stamp moved.
CREATE FUNCTION public.stamp_version(p_d integer, p_t integer)
RETURNS boolean
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    build_day date;
    moved integer;
BEGIN
    IF p_d IS NULL OR p_t IS NULL OR p_t < 0 OR p_t >= 86400 OR p_d < 10000101 THEN
        RETURN false;
    END IF;
    BEGIN
        build_day := make_date(p_d / 10000, p_d / 100 % 100, p_d % 100);
    EXCEPTION
        WHEN datetime_field_overflow OR invalid_datetime_format THEN
            RETURN false;
    END;
    IF build_day > current_date + 1 THEN
        RETURN false;
    END IF;
    UPDATE public.ver SET d = p_d, t = p_t WHERE d < p_d OR (d = p_d AND t < p_t);
    GET DIAGNOSTICS moved = ROW_COUNT;
    RETURN moved > 0;
END
$$;

-- A new line of a request, for the issue window. Called when the quantity confirmed for a line
-- is less than what it still needs (the confirmed part gets a line of its own; the caller then
-- lowers the old line's cnt by the same amount). Returns the new line's id.
CREATE FUNCTION mnf_app.ins_app_spec(
    p_id_ii numeric, p_cnt numeric, p_id_app_doc numeric, p_id_ral numeric,
    p_id_gds numeric, p_price numeric, p_cost_price numeric)
RETURNS integer
LANGUAGE sql
AS $$
    INSERT INTO mnf_app.app_spec (id_ii, cnt, id_app_doc, id_ral, id_gds, price, cost_price,
                                  master_id)
    VALUES (p_id_ii, p_cnt, p_id_app_doc, coalesce(p_id_ral, 0), p_id_gds,
            coalesce(p_price, 0), coalesce(p_cost_price, 0), -1)
    RETURNING id;
$$;

-- The same for pieces made beyond a line's need (p_issue = 1). The issue window then passes the
-- blank it takes for the excess instead of the pieces, so the pieces are p_qty divided by the
-- product's blank per piece, taken to 4 decimals as the window takes it. The excess line starts
-- in production at the operation the work record is booked on: it gets a copy of the plan of
-- the request's line in production of the same product and colour, the operations that line has
-- completed marked complete, so the excess goes on through the rest of the process like any
-- line. Any other p_issue behaves as the seven-argument form.
CREATE FUNCTION mnf_app.ins_app_spec(
    p_id_ii numeric, p_qty numeric, p_id_app_doc numeric, p_id_ral numeric,
    p_id_gds numeric, p_price numeric, p_cost_price numeric, p_issue integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    per_piece numeric;
    pieces numeric;
    new_id integer;
    source_line integer;
BEGIN
    IF p_issue IS DISTINCT FROM 1 THEN
        RETURN mnf_app.ins_app_spec(p_id_ii, p_qty, p_id_app_doc, p_id_ral, p_id_gds, p_price,
                                    p_cost_price);
    END IF;

    SELECT ii.massa::t_money INTO per_piece
      FROM cmn_inventory_items.inventory_items ii
     WHERE ii.id = p_id_ii;
    pieces := CASE WHEN per_piece > 0 THEN round(p_qty / per_piece, 6) ELSE p_qty END;
    new_id := mnf_app.ins_app_spec(p_id_ii, pieces, p_id_app_doc, p_id_ral, p_id_gds, p_price,
                                   p_cost_price);

    SELECT s.id INTO source_line
      FROM mnf_app.app_spec s
     WHERE s.id_app_doc = p_id_app_doc
       AND s.id_ii = p_id_ii
       AND s.id_ral = coalesce(p_id_ral, 0)
       AND s.state = 2
       AND s.id <> new_id
       AND EXISTS (SELECT 1 FROM mnf_proc_tech.tp_operation t WHERE t.app_spec_id = s.id)
     ORDER BY s.id
     LIMIT 1;

    IF source_line IS NOT NULL THEN
        INSERT INTO mnf_proc_tech.tp_operation (app_spec_id, tp_id, operation_id, cnt, done,
                                                orderby)
        SELECT new_id, t.tp_id, t.operation_id, pieces,
               CASE WHEN t.done >= t.cnt THEN pieces ELSE 0 END, t.orderby
          FROM mnf_proc_tech.tp_operation t
         WHERE t.app_spec_id = source_line
         ORDER BY t.orderby, t.id;
    ELSE
        INSERT INTO mnf_proc_tech.tp_operation (app_spec_id, tp_id, operation_id, cnt, done,
                                                orderby)
        SELECT new_id, pt.id, o.id, pieces, 0, o.orderby
          FROM mnf_proc_tech.proc_tech pt
          JOIN mnf_operation.operation o ON o.id_proc_tech = pt.id
         WHERE pt.id_inventory_items = p_id_ii
         ORDER BY pt.id, o.orderby, o.id;
    END IF;
    RETURN new_id;
END
$$;

-- A purchase request opened by the material reserve for a shortage: open (state 0), marked as
-- automatic (is_ai 1) so that later shortages of the same material join it, for the executor
-- of the request line and with its production date as the wanted delivery date. The date comes
-- as the workstation's dd.mm.yyyy text; other forms are read by the server's date input.
CREATE FUNCTION stk_purchase.ins_purch_doc(p_id_person numeric, p_date text)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    day_text text := substring(p_date FROM '^\s*(\d{1,2}\.\d{1,2}\.\d{4})');
    wanted date;
    new_id integer;
BEGIN
    IF day_text IS NOT NULL THEN
        wanted := to_date(day_text, 'DD.MM.YYYY');
    ELSIF nullif(trim(p_date), '') IS NOT NULL THEN
        wanted := p_date::date;
    END IF;
    INSERT INTO stk_purchase.purchase_doc (id_person, d_in, id_jur_person, state, is_ai)
    VALUES (p_id_person, wanted, 0, 0, 1)
    RETURNING id INTO new_id;
    RETURN new_id;
END
$$;

-- Keeps a worker's day cell of the shift time sheet equal to the hours of his work records of
-- that shift and day, as every work-record save does. A worker with a record of the shift has
-- his row of the month even when the record holds no hours (a brigade member whose share of
-- the hours rounds down to 0 still has pieces and pay, which the time grids list by these rows).
CREATE FUNCTION accounts_dep.refresh_h_tabel_day(p_w_id integer, p_smena integer, p_day date)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    hours integer;
    records integer;
    cell text := format('d%s', extract(day FROM p_day)::integer);
    y integer := extract(year FROM p_day)::integer;
    m integer := extract(month FROM p_day)::integer;
    touched integer;
BEGIN
    SELECT coalesce(sum(s.time), 0), count(*) INTO hours, records
      FROM accounts_dep.smena s
     WHERE s.w_id = p_w_id AND s.smena = p_smena AND s.data = p_day;
    EXECUTE format('UPDATE accounts_dep.h_tabel SET %I = $1 WHERE w_id = $2 AND smena = $3'
                   ' AND month = $4 AND year = $5 AND i_type = 0', cell)
        USING hours, p_w_id, p_smena, m, y;
    GET DIAGNOSTICS touched = ROW_COUNT;
    IF touched = 0 AND records > 0 THEN
        EXECUTE format('INSERT INTO accounts_dep.h_tabel (w_id, smena, month, year, %I)'
                       ' VALUES ($1, $2, $3, $4, $5)', cell)
            USING p_w_id, p_smena, m, y, hours;
    END IF;
END
$$;

-- Divides a saved work record between its worker (the brigade leader) and the brigade named
-- for it in person_temp (other persons, each once, in the order they were added). The leader
-- keeps the record; every member gets a copy of it with his share. The brigade rows are used
-- up, so a second call changes nothing.
--
-- Rule. With n = members + 1 people and the equal share of a quantity being its n-th part
-- rounded down to a whole number:
--   * hours and rejects: each member gets the equal share; the leader keeps the rest;
--   * good pieces (kol_vo - brak): each member gets a whole number of pieces, at most the equal
--     share; the leader keeps the rest, any fraction included;
--   * a member row's kol_vo is his good pieces plus his rejects.
-- Invariant (checked before returning): the rows together have exactly the record's kol_vo,
-- brak and time, and the sum over them of round((kol_vo - brak) * cena, 2) equals the record's
-- own round((kol_vo - brak) * cena, 2).
--
-- Why a member may get less than the equal share of good pieces: pay is rounded to kopecks row
-- by row, and with a rate that has sub-kopeck digits the rounded shares need not add up to the
-- rounded whole (3 pieces at 12.3456 pay 37.04; three rows of one piece pay 3 x 12.35 = 37.05).
-- The leader's row, holding the rest, absorbs the kopeck rounding of the member rows exactly as
-- long as their rounding errors, added to the record's unrounded pay, keep it within the kopeck
-- the record's pay rounds to. Each member therefore gets the largest count not above the equal
-- share that keeps the sum within that kopeck. A multiple of q pieces, q being the smallest
-- count whose pay at the rate is whole kopecks (at most 100 for a four-digit rate), adds no
-- error, so such a count always exists and is less than q below the equal share. With a rate
-- in whole kopecks every member gets exactly the equal share.
CREATE FUNCTION accounts_dep.divide_between_person(s_id numeric)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    rec accounts_dep.smena%ROWTYPE;
    members integer[];
    member integer;
    n integer;
    good numeric;            -- good pieces of the record
    exact_pay numeric;       -- unrounded pay of the record
    pay numeric;             -- its pay in kopecks, what the rows must add up to
    drift numeric := 0;      -- rounding the member rows have added so far
    share_good numeric;
    share_brak integer;
    share_time integer;
    g numeric;
    e numeric;
    given_good numeric := 0;
    given_brak integer := 0;
    given_time integer := 0;
    new_row integer;
    record_ids integer[];
    check_kol_vo numeric;
    check_brak integer;
    check_time integer;
    check_pay numeric;
BEGIN
    SELECT * INTO rec FROM accounts_dep.smena WHERE id = s_id FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'work record % does not exist', s_id USING ERRCODE = 'no_data_found';
    END IF;

    SELECT array_agg(b.id_person ORDER BY b.first_row) INTO members
      FROM (SELECT pt.id_person, min(pt.id) AS first_row
              FROM accounts_dep.person_temp pt
             WHERE pt.id_smena = s_id AND pt.id_person <> rec.w_id
             GROUP BY pt.id_person) b;
    DELETE FROM accounts_dep.person_temp WHERE id_smena = s_id;
    n := coalesce(array_length(members, 1), 0) + 1;
    IF n = 1 THEN
        RETURN 1;
    END IF;

    good := rec.kol_vo - rec.brak;
    exact_pay := good * rec.cena;
    pay := round(exact_pay, 2);
    share_good := CASE WHEN good > 0 AND rec.cena >= 0 THEN floor(good / n) ELSE 0 END;
    share_brak := rec.brak / n;
    share_time := rec.time / n;
    record_ids := ARRAY[rec.id];

    FOREACH member IN ARRAY members LOOP
        g := share_good;
        LOOP
            e := round(g * rec.cena, 2) - g * rec.cena;
            EXIT WHEN g <= 0
                   OR (exact_pay + drift + e - pay >= -0.005 AND exact_pay + drift + e - pay < 0.005);
            g := g - 1;
        END LOOP;
        IF g <= 0 THEN
            g := 0;
            e := 0;
        END IF;
        drift := drift + e;
        CONTINUE WHEN g = 0 AND share_brak = 0 AND share_time = 0;

        INSERT INTO accounts_dep.smena (data, smena, w_id, o_id, i_id, color, kol_vo, brak, cena,
                                        prize, time, ok, vvod, id_doc, id_doc_item, id_gds_use,
                                        id_cons_use, f_gds_qty_use)
        VALUES (rec.data, rec.smena, member, rec.o_id, rec.i_id, rec.color, g + share_brak,
                share_brak, rec.cena, rec.prize, share_time, rec.ok, rec.vvod, rec.id_doc,
                rec.id_doc_item, rec.id_gds_use, rec.id_cons_use, 0)
        RETURNING id INTO new_row;
        record_ids := record_ids || new_row;
        given_good := given_good + g;
        given_brak := given_brak + share_brak;
        given_time := given_time + share_time;
    END LOOP;

    UPDATE accounts_dep.smena
       SET kol_vo = kol_vo - given_good - given_brak,
           brak = brak - given_brak,
           time = time - given_time
     WHERE id = rec.id;

    SELECT sum(s.kol_vo), sum(s.brak), sum(s.time), sum(round((s.kol_vo - s.brak) * s.cena, 2))
      INTO check_kol_vo, check_brak, check_time, check_pay
      FROM accounts_dep.smena s
     WHERE s.id = ANY (record_ids);
    IF check_kol_vo <> rec.kol_vo OR check_brak <> rec.brak OR check_time <> rec.time
       OR check_pay <> pay THEN
        RAISE EXCEPTION 'dividing work record % would change its totals', rec.id;
    END IF;

    FOREACH member IN ARRAY array_prepend(rec.w_id, members) LOOP
        PERFORM accounts_dep.refresh_h_tabel_day(member, rec.smena, rec.data);
    END LOOP;
    RETURN n;
END
$$;

-- Movement journal: one row per change of a stock row's balance, written by the database so
-- that every window's change is recorded alike. A row whose warehouse, item or colour is
-- changed counts as leaving the old place and arriving at the new one. Zero changes are not
-- movements and leave no row. Runs with the owner's rights so the journal does not depend on
-- what the user may write.
CREATE FUNCTION stk_stocks.log_stock_move()
RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    moved_away boolean := false;
BEGIN
    IF TG_OP = 'DELETE' THEN
        moved_away := true;
    ELSIF TG_OP = 'UPDATE' THEN
        moved_away := (NEW.id_stock, NEW.id_ii, NEW.id_ral)
                      IS DISTINCT FROM (OLD.id_stock, OLD.id_ii, OLD.id_ral);
    END IF;

    IF moved_away THEN
        IF OLD.count <> 0 THEN
            INSERT INTO stk_stocks.stk_move (id_stock, id_ii, id_ral, cnt, all_cnt, s_user)
            VALUES (OLD.id_stock, OLD.id_ii, OLD.id_ral, -OLD.count, 0, session_user);
        END IF;
        IF TG_OP = 'UPDATE' AND NEW.count <> 0 THEN
            INSERT INTO stk_stocks.stk_move (id_stock, id_ii, id_ral, cnt, all_cnt, s_user)
            VALUES (NEW.id_stock, NEW.id_ii, NEW.id_ral, NEW.count, NEW.count, session_user);
        END IF;
    ELSIF TG_OP = 'INSERT' THEN
        IF NEW.count <> 0 THEN
            INSERT INTO stk_stocks.stk_move (id_stock, id_ii, id_ral, cnt, all_cnt, s_user)
            VALUES (NEW.id_stock, NEW.id_ii, NEW.id_ral, NEW.count, NEW.count, session_user);
        END IF;
    ELSIF NEW.count <> OLD.count THEN
        INSERT INTO stk_stocks.stk_move (id_stock, id_ii, id_ral, cnt, all_cnt, s_user)
        VALUES (NEW.id_stock, NEW.id_ii, NEW.id_ral, NEW.count - OLD.count, NEW.count,
                session_user);
    END IF;
    RETURN NULL;
END
$$;

CREATE TRIGGER stock_move
    AFTER INSERT OR UPDATE OR DELETE ON stk_stocks.stock
    FOR EACH ROW EXECUTE FUNCTION stk_stocks.log_stock_move();

-- The quantity to ship belongs to the request's product and colour, not to one line. When the
-- last line of a product and colour is deleted from a request, its shipment quantity goes too;
-- otherwise entering the product again would leave two quantities for it, which the shipment
-- screens would both pick up.
CREATE FUNCTION mnf_app.drop_unused_ship()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
    DELETE FROM mnf_app.app_spec_ship ash
     WHERE ash.id_app_doc = OLD.id_app_doc
       AND ash.id_ii = OLD.id_ii
       AND ash.id_ral = OLD.id_ral
       AND NOT EXISTS (SELECT 1
                         FROM mnf_app.app_spec s
                        WHERE s.id_app_doc = OLD.id_app_doc
                          AND s.id_ii = OLD.id_ii
                          AND s.id_ral = OLD.id_ral);
    RETURN NULL;
END
$$;

CREATE TRIGGER app_spec_drop_unused_ship
    AFTER DELETE ON mnf_app.app_spec
    FOR EACH ROW EXECUTE FUNCTION mnf_app.drop_unused_ship();

-- Contractor 7777 is the safe-keeping customer (06_reference_rows.sql), whose shipments leave
-- the goods counted in the warehouse. A new contractor never gets that id: when the numbering
-- reaches it, or an insert names it, the row takes the next number instead (with the owner's
-- rights: the numbering's sequence is the table's own, not the user's).
CREATE FUNCTION cmn_contractor.keep_safe_keeping_id()
RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF NEW.id = 7777 THEN
        NEW.id := nextval(pg_get_serial_sequence('cmn_contractor.jur_person', 'id'));
    END IF;
    RETURN NEW;
END
$$;

CREATE TRIGGER jur_person_safe_keeping_id
    BEFORE INSERT ON cmn_contractor.jur_person
    FOR EACH ROW EXECUTE FUNCTION cmn_contractor.keep_safe_keeping_id();
