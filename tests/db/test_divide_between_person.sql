-- Dividing a work record between its worker and his brigade.

CREATE TEMP TABLE crew (role text PRIMARY KEY, id integer);

DO $$
DECLARE
    r text;
    new_id integer;
BEGIN
    FOREACH r IN ARRAY ARRAY['leader', 'm1', 'm2', 'm3'] LOOP
        INSERT INTO cmn_contractor.person (s_caption, s_second_name, s_first_name, s_third_name)
        VALUES ('Бригада ' || r, 'Бригада', r, '') RETURNING id INTO new_id;
        INSERT INTO crew VALUES (r, new_id);
    END LOOP;
END
$$;

-- A saved work record of the leader with the given brigade named for it.
CREATE FUNCTION pg_temp.record_with_brigade(kol_vo numeric, brak integer, cena numeric,
                                            hours integer, brigade text[],
                                            day date DEFAULT DATE '2024-03-14')
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    rec_id integer;
BEGIN
    INSERT INTO accounts_dep.smena (data, smena, w_id, kol_vo, brak, cena, time, ok)
    VALUES (day, 1, (SELECT id FROM crew WHERE role = 'leader'), kol_vo, brak, cena,
            hours, 'no')
    RETURNING id INTO rec_id;
    -- The copies made for the brigade keep the record's line, which tells them apart here.
    UPDATE accounts_dep.smena SET id_doc_item = rec_id WHERE id = rec_id;
    INSERT INTO accounts_dep.person_temp (id_smena, id_person)
    SELECT rec_id, c.id FROM unnest(brigade) WITH ORDINALITY b(role, n) JOIN crew c USING (role)
     ORDER BY b.n;
    RETURN rec_id;
END
$$;

-- The rows a divided record became: the record itself and the copies made for the brigade.
CREATE FUNCTION pg_temp.pieces_of(rec_id integer)
RETURNS SETOF accounts_dep.smena
LANGUAGE sql AS $$
    SELECT s.* FROM accounts_dep.smena s WHERE s.id_doc_item = rec_id;
$$;

-- Totals of pieces, rejects, hours and pay survive the division exactly; no member gets more
-- good pieces than the equal share; the brigade list is used up.
CREATE FUNCTION pg_temp.check_division(kol_vo numeric, brak integer, cena numeric,
                                       hours integer, brigade text[])
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    rec_id integer := pg_temp.record_with_brigade(kol_vo, brak, cena, hours, brigade);
    people integer := cardinality(brigade) + 1;
    got integer;
    t record;
    fair numeric := greatest(floor((kol_vo - brak) / people), 0);
    case_text text := format('kol_vo %s, brak %s, cena %s, time %s, %s people',
                             kol_vo, brak, cena, hours, people);
BEGIN
    got := accounts_dep.divide_between_person(rec_id);
    ASSERT got = people, case_text || ': wrong head count ' || got;
    SELECT sum(p.kol_vo) AS kol_vo, sum(p.brak) AS brak, sum(p.time) AS hours,
           sum(round((p.kol_vo - p.brak) * p.cena, 2)) AS pay, count(*) AS n,
           count(DISTINCT p.w_id) AS workers,
           max(p.kol_vo - p.brak) FILTER (WHERE p.id <> rec_id) AS best_member_share,
           bool_and(p.kol_vo - p.brak = trunc(p.kol_vo - p.brak)) FILTER (WHERE p.id <> rec_id) AS whole
      INTO t FROM pg_temp.pieces_of(rec_id) p;
    ASSERT t.kol_vo = kol_vo, case_text || ': pieces ' || t.kol_vo;
    ASSERT t.brak = brak, case_text || ': rejects ' || t.brak;
    ASSERT t.hours = hours, case_text || ': hours ' || t.hours;
    ASSERT t.pay = round((kol_vo - brak) * cena, 2),
        case_text || ': pay ' || t.pay || ' instead of ' || round((kol_vo - brak) * cena, 2);
    ASSERT t.n = t.workers, case_text || ': a worker got two rows';
    ASSERT t.n <= people, case_text || ': more rows than people';
    ASSERT coalesce(t.best_member_share, 0) <= fair,
        case_text || ': a member got more than the equal share';
    ASSERT coalesce(t.whole, true), case_text || ': a member got a fraction of a piece';
    ASSERT NOT EXISTS (SELECT 1 FROM accounts_dep.person_temp WHERE id_smena = rec_id),
        case_text || ': brigade list left behind';
END
$$;

-- Cases that have broken naive splits.
DO $$
BEGIN
    PERFORM pg_temp.check_division(10, 0, 5.00, 8, ARRAY['m1']);
    PERFORM pg_temp.check_division(11, 1, 12.3456, 8, ARRAY['m1', 'm2']);      -- odd pieces
    PERFORM pg_temp.check_division(3, 0, 12.3456, 8, ARRAY['m1', 'm2']);       -- 3 x 12.35 <> 37.04
    PERFORM pg_temp.check_division(200, 0, 12.3456, 12, ARRAY['m1', 'm2', 'm3']);
    PERFORM pg_temp.check_division(7.5, 0, 3.3333, 7, ARRAY['m1']);            -- fractional pieces
    PERFORM pg_temp.check_division(100, 7, 0.0050, 9, ARRAY['m1', 'm2']);     -- half-kopeck rate
    PERFORM pg_temp.check_division(1, 0, 9.99, 1, ARRAY['m1', 'm2']);          -- fewer pieces than people
    PERFORM pg_temp.check_division(5, 9, 4.00, 6, ARRAY['m1']);               -- more rejects than pieces
    PERFORM pg_temp.check_division(0, 0, 0, 0, ARRAY['m1', 'm2']);
END
$$;

-- The same invariants over a sweep of quantities and awkward rates.
DO $$
DECLARE
    rate numeric;
    pieces integer;
    brigade text[];
BEGIN
    FOREACH rate IN ARRAY ARRAY[12.3456, 0.0050, 0.3333, 9.9999, 1.0001, 7.2500, 0.0001]::numeric[] LOOP
        FOREACH brigade SLICE 1 IN ARRAY ARRAY[['m1', 'm1', 'm1'], ['m1', 'm2', 'm2'], ['m1', 'm2', 'm3']] LOOP
            FOR pieces IN 0..45 LOOP
                PERFORM pg_temp.check_division(pieces, pieces % 4, rate, pieces % 13,
                                               ARRAY(SELECT DISTINCT unnest(brigade)));
            END LOOP;
        END LOOP;
    END LOOP;
END
$$;

-- With a rate in whole kopecks the division is the plain equal share, the leader keeping what
-- does not divide evenly; the time sheet follows the records.
DO $$
DECLARE
    rec_id integer := pg_temp.record_with_brigade(10, 1, 5.00, 8, ARRAY['m1', 'm2'],
                                                  DATE '2024-04-02');
    leader integer := (SELECT id FROM crew WHERE role = 'leader');
    m1 integer := (SELECT id FROM crew WHERE role = 'm1');
    m2 integer := (SELECT id FROM crew WHERE role = 'm2');
    r record;
BEGIN
    -- The work record window has already put the whole record's hours into the leader's cell.
    INSERT INTO accounts_dep.h_tabel (w_id, smena, year, month, d2) VALUES (leader, 1, 2024, 4, 8);
    PERFORM accounts_dep.divide_between_person(rec_id);

    SELECT kol_vo, brak, time INTO r FROM accounts_dep.smena WHERE id = rec_id;
    ASSERT (r.kol_vo, r.brak, r.time) = (4::numeric, 1, 4), 'leader row ' || r::text;
    FOR r IN SELECT kol_vo, brak, time FROM pg_temp.pieces_of(rec_id) WHERE id <> rec_id LOOP
        ASSERT (r.kol_vo, r.brak, r.time) = (3::numeric, 0, 2), 'member row ' || r::text;
    END LOOP;

    ASSERT (SELECT d2 FROM accounts_dep.h_tabel WHERE w_id = leader AND smena = 1
               AND year = 2024 AND month = 4) = 4, 'leader time sheet cell not reduced';
    ASSERT (SELECT d2 FROM accounts_dep.h_tabel WHERE w_id = m2 AND smena = 1
               AND year = 2024 AND month = 4) = 2, 'member time sheet cell missing';
END
$$;

-- A member whose share of the hours rounds down to 0 still has pieces and pay: his time sheet
-- row is there, its cell 0, as the time grids list their people by these rows.
DO $$
DECLARE
    rec_id integer := pg_temp.record_with_brigade(11, 0, 9.75, 1, ARRAY['m1'], DATE '2024-05-06');
    leader integer := (SELECT id FROM crew WHERE role = 'leader');
    m1 integer := (SELECT id FROM crew WHERE role = 'm1');
    r record;
BEGIN
    INSERT INTO accounts_dep.h_tabel (w_id, smena, year, month, d6) VALUES (leader, 1, 2024, 5, 1);
    PERFORM accounts_dep.divide_between_person(rec_id);
    SELECT kol_vo, time INTO r FROM pg_temp.pieces_of(rec_id) WHERE w_id = m1;
    ASSERT (r.kol_vo, r.time) = (5::numeric, 0), 'member row ' || r::text;
    ASSERT (SELECT string_agg(w_id || ':' || d6, ',' ORDER BY w_id = m1) FROM accounts_dep.h_tabel
             WHERE w_id IN (leader, m1) AND smena = 1 AND year = 2024 AND month = 5
               AND i_type = 0) = leader || ':1,' || m1 || ':0',
        'time sheet rows of the brigade';
END
$$;

-- The leader named in his own brigade, or a member named twice, does not get extra shares; a
-- second call finds no brigade and changes nothing.
DO $$
DECLARE
    rec_id integer := pg_temp.record_with_brigade(9, 0, 2.00, 6, ARRAY['leader', 'm1', 'm1']);
    before_rows integer;
BEGIN
    ASSERT accounts_dep.divide_between_person(rec_id) = 2;
    ASSERT (SELECT kol_vo FROM accounts_dep.smena WHERE id = rec_id) = 5;
    before_rows := (SELECT count(*) FROM accounts_dep.smena);
    ASSERT accounts_dep.divide_between_person(rec_id) = 1;
    ASSERT (SELECT count(*) FROM accounts_dep.smena) = before_rows;
    ASSERT (SELECT kol_vo FROM accounts_dep.smena WHERE id = rec_id) = 5;
END
$$;

-- A record that does not exist is an error, not a silent success.
DO $$
BEGIN
    PERFORM accounts_dep.divide_between_person(-1);
    RAISE EXCEPTION 'dividing a missing record succeeded';
EXCEPTION
    WHEN no_data_found THEN NULL;
END
$$;

-- Reaching this line means every check above held; the runner reports failures by exit code.
