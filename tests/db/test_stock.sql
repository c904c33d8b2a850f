-- Stock balances: the movement journal kept by the database, and the rules of the warehouse
-- documents.

-- Balances are changed by an ordinary plant login; the journal must name that login.
\connect - master

-- A new item, so the journal rows below are this test's own.
CREATE TEMP TABLE fx (item numeric);
WITH i AS (INSERT INTO cmn_inventory_items.inventory_items (marka, id_type, id_msm)
           VALUES ('Проволока сварочная', 0, 1) RETURNING id)
INSERT INTO fx SELECT id FROM i;

-- The item's journal as "warehouse:change:balance:who" in order.
CREATE FUNCTION pg_temp.moves() RETURNS text
LANGUAGE sql AS $$
    SELECT coalesce(string_agg(format('%s:%s:%s:%s', m.id_stock, trim_scale(m.cnt), trim_scale(m.all_cnt), m.s_user), ' '
                               ORDER BY m.id), '')
      FROM stk_stocks.stk_move m, fx
     WHERE m.id_ii = fx.item
$$;

DO $$
DECLARE
    item numeric := (SELECT fx.item FROM fx);
    row_id integer;
    expected text := '';
BEGIN
    -- A receipt creates the row.
    INSERT INTO stk_stocks.stock (id_stock, id_ii, count, price) VALUES (10, item, 10, 85) RETURNING id INTO row_id;
    expected := '10:10:10:master';
    ASSERT pg_temp.moves() = expected, 'insert: ' || pg_temp.moves();

    -- Reserving changes no balance; neither does writing the same count again.
    UPDATE stk_stocks.stock SET reserve = reserve + 4 WHERE id = row_id;
    UPDATE stk_stocks.stock SET count = count, price = 86 WHERE id = row_id;
    ASSERT pg_temp.moves() = expected, 'no balance change logged: ' || pg_temp.moves();

    -- A write-off of reserved material.
    UPDATE stk_stocks.stock SET reserve = reserve - 2.5, count = count - 2.5 WHERE id = row_id;
    expected := expected || ' 10:-2.5:7.5:master';
    ASSERT pg_temp.moves() = expected, 'write-off: ' || pg_temp.moves();

    -- A row opened empty logs nothing until something arrives.
    INSERT INTO stk_stocks.stock (id_stock, id_ii, count) VALUES (12, item, 0);
    ASSERT pg_temp.moves() = expected, 'empty row logged: ' || pg_temp.moves();
    UPDATE stk_stocks.stock SET count = count + 5 WHERE id_stock = 12 AND id_ii = item;
    expected := expected || ' 12:5:5:master';

    -- One statement changing two rows logs each.
    UPDATE stk_stocks.stock SET count = count + 1 WHERE id_ii = item;
    expected := expected || ' 10:1:8.5:master 12:1:6:master';
    ASSERT pg_temp.moves() = expected, 'multi-row update: ' || pg_temp.moves();

    -- A row moved to another warehouse leaves one and arrives at the other.
    UPDATE stk_stocks.stock SET id_stock = 11 WHERE id_stock = 12 AND id_ii = item;
    expected := expected || ' 12:-6:0:master 11:6:6:master';

    -- Deleting a row takes its whole balance out.
    DELETE FROM stk_stocks.stock WHERE id = row_id;
    expected := expected || ' 10:-8.5:0:master';
    ASSERT pg_temp.moves() = expected, 'move and delete: ' || pg_temp.moves();

    ASSERT NOT EXISTS (SELECT 1 FROM stk_stocks.stk_move m, fx
                        WHERE m.id_ii = fx.item
                          AND m.d_date NOT BETWEEN now() - interval '1 minute' AND now() + interval '1 minute'),
        'movement moment is not the moment of the change';

    -- The movement journal's own query shows the moves with their direction.
    ASSERT (SELECT string_agg(yesno, ',' ORDER BY id) FROM (
              select ii.marka, d.s_caption, case when sm.cnt>0 then 'Приход' else 'Расход' end as yesno, sm.*  from stk_stocks.stk_move sm, cmn_inventory_items.inventory_items ii, cmn_department.department d where sm.id_ii = ii.id and d.id = sm.id_stock order by d_date
            ) j WHERE j.id_ii = item) = 'Приход,Расход,Приход,Приход,Приход,Расход,Приход,Расход';
END
$$;

\connect - sys

-- A warehouse holds one row per item and colour: every screen adds to "the" row.
DO $$
BEGIN
    INSERT INTO stk_stocks.stock (id_stock, id_ii, id_ral, count) VALUES (13, 401, 301, 1);
    INSERT INTO stk_stocks.stock (id_stock, id_ii, id_ral, count) VALUES (13, 401, 301, 1);
    RAISE EXCEPTION 'a second row for the same warehouse, item and colour was accepted';
EXCEPTION
    WHEN unique_violation THEN NULL;
END
$$;

-- Receipt and issue documents get the defaults their windows show; deleting a receipt order
-- takes its lines along.
DO $$
DECLARE
    order_id integer;
    line record;
    shipment record;
    ship_line record;
BEGIN
    INSERT INTO stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department)VALUES('11.03.2025', '0', 4, 10)
        RETURNING id INTO order_id;
    ASSERT (SELECT d_datetime IS NOT NULL AND date_in = DATE '2025-03-11'
              FROM stk_stocks.stock_in WHERE id = order_id), 'receipt order defaults';
    INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, price) VALUES(106, order_id, 4, 500, 1.15)
        RETURNING * INTO line;
    ASSERT NOT line.accept AND line.d_datetime IS NOT NULL, 'receipt line defaults ' || line::text;
    EXECUTE 'delete from stk_stocks.stock_in where id=' || order_id;
    ASSERT NOT EXISTS (SELECT 1 FROM stk_stocks.spec_in WHERE id_stock_in = order_id), 'receipt lines kept';

    INSERT INTO stk_stocks.stock_out(id_person, id_jur_pers, id_accomp_doc, date_out)VALUES(2, 3, 0, '12.03.2025')
        RETURNING * INTO shipment;
    ASSERT shipment.state = 0 AND shipment.d_datetime IS NOT NULL, 'shipment defaults';
    INSERT INTO stk_stocks.spec_out(id_gds, id_stock_out, cnt_gds, price, id_app_spec, id_app_doc, id_stock, id_ral)VALUES(403, shipment.id, 20, 610, 0, 4, 13, 304)
        RETURNING * INTO ship_line;
    ASSERT (ship_line.so_state, ship_line.accept) = (0, false) AND ship_line.d_datetime IS NOT NULL,
        'shipment line defaults ' || ship_line::text;
END
$$;

-- Reaching this line means every check above held; the runner reports failures by exit code.
