-- Production requests: defaults and cascades the screens rely on, mnf_app.ins_app_spec in both
-- forms, and the view of request lines.

-- Fixture: a customer, an executor, a painted product made from a blank in three operations,
-- the blank's stock in two warehouses.
CREATE TEMP TABLE fx (k text PRIMARY KEY, id numeric);
CREATE FUNCTION pg_temp.fx(key text) RETURNS numeric
LANGUAGE sql AS $$ SELECT id FROM fx WHERE k = key $$;

DO $$
DECLARE
    v numeric;
BEGIN
    INSERT INTO cmn_contractor.jur_person (s_caption, s_full_caption) VALUES ('Заказчик', 'ООО "Заказчик"')
        RETURNING id INTO v;
    INSERT INTO fx VALUES ('customer', v);
    INSERT INTO cmn_contractor.person (s_caption) VALUES ('Исполнитель Тест') RETURNING id INTO v;
    INSERT INTO fx VALUES ('executor', v);
    INSERT INTO cmn_inventory_items.inventory_items (marka, id_type, id_msm, massa)
        VALUES ('Тест-заготовка', 2, 4, 0) RETURNING id INTO v;
    INSERT INTO fx VALUES ('blank', v);
    INSERT INTO cmn_inventory_items.inventory_items (marka, id_type, id_msm, massa, ral, ral_cons)
        VALUES ('Тест-изделие', 1, 4, 0.35, true, 0.02) RETURNING id INTO v;
    INSERT INTO fx VALUES ('product', v);
    INSERT INTO cmn_inventory_items.inventory_items (marka, id_type, id_msm, s_code)
        VALUES ('RAL 6005', 3, 1, '6005') RETURNING id INTO v;
    INSERT INTO fx VALUES ('colour', v);
    INSERT INTO mnf_proc_tech.proc_tech (s_caption, id_inventory_items, id_gds)
        VALUES ('Тест-ТП', pg_temp.fx('product'), pg_temp.fx('blank')) RETURNING id INTO v;
    INSERT INTO fx VALUES ('process', v);
    INSERT INTO mnf_operation.operation_type (s_caption) VALUES ('Тест-операция') RETURNING id INTO v;
    INSERT INTO fx VALUES ('op_type', v);
    FOR i IN 1..3 LOOP
        INSERT INTO mnf_operation.operation (id_proc_tech, id_type, id_state, id_inventory_items, price, orderby)
        VALUES (pg_temp.fx('process'), pg_temp.fx('op_type'), CASE WHEN i = 3 THEN 0 ELSE 1 END,
                pg_temp.fx('product'), 2.5 * i, i)
        RETURNING id INTO v;
        INSERT INTO fx VALUES ('op' || i, v);
    END LOOP;
    -- Equal free quantities in two warehouses must both count.
    INSERT INTO stk_stocks.stock (id_stock, id_ii, count, reserve) VALUES
        (10, pg_temp.fx('blank'), 8, 3),
        (12, pg_temp.fx('blank'), 8, 3);
END
$$;

-- A request and a line entered the way the request windows enter them get the defaults the
-- lists and later steps depend on.
DO $$
DECLARE
    doc record;
    line record;
    ship record;
BEGIN
    EXECUTE format('INSERT INTO mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out)VALUES(%s, %s, ''05.03.2025'', ''20.03.2025'') RETURNING *',
                   pg_temp.fx('customer'), pg_temp.fx('executor')) INTO doc;
    ASSERT (doc.state, doc.id_app_doc, doc.id_app_spec) = (0, 0::numeric, 0::numeric), 'request defaults ' || doc::text;
    ASSERT doc.d_date IS NOT NULL, 'request creation moment not filled';
    ASSERT doc.d_mnf = DATE '2025-03-05', 'production date read month first';
    INSERT INTO fx VALUES ('doc', doc.id);

    INSERT INTO mnf_app.app_spec (id_ii, cnt, id_app_doc, id_ral, id_gds, price, cost_price, master_id)
    VALUES (pg_temp.fx('product'), 10, doc.id, pg_temp.fx('colour'), pg_temp.fx('blank'), 100, 60, 0)
    RETURNING * INTO line;
    ASSERT (line.state, line.done, line.accept, line.accept_stock) = (0::numeric, 0::numeric, false, 0),
        'line defaults ' || line::text;
    INSERT INTO fx VALUES ('line', line.id);

    INSERT INTO mnf_app.app_spec_ship (id_ii, id_app_doc, id_ral, cnt)
    VALUES (pg_temp.fx('product'), doc.id, pg_temp.fx('colour'), 10) RETURNING * INTO ship;
    ASSERT ship.shipped = 0, 'shipped default';
END
$$;

-- The view of request lines as the current-production window reads it.
DO $$
DECLARE
    v record;
BEGIN
    SELECT * INTO v FROM mnf_app.v_app_spec WHERE id = pg_temp.fx('line');
    ASSERT v.ii_s_caption = 'Тест-изделие' AND v.gds_s_caption = 'Тест-заготовка'
           AND v.ral_s_caption = 'RAL 6005' AND v.msm_s_caption = 'шт', 'names ' || v::text;
    ASSERT (v.sum_all, v.done, v.cnt_done) = (10::numeric, 0::numeric, 10::numeric), 'quantities ' || v::text;
    ASSERT v.gds_need = 3.5, 'blank need ' || v.gds_need;
    ASSERT v.stk_gds = 10, 'free blank stock ' || v.stk_gds;
    ASSERT v.stk_ral = 0 AND NOT v.accept AND v.state = 0, 'paint stock, flags ' || v::text;

    -- The window's own query over the view lists the product with what is left to make.
    ASSERT EXISTS (
        SELECT 1 FROM (
            select sum(sum_all )as sum_all, state, case when state=0 then 'Оформление' when state=1 then 'Склад' when state=2 then 'Пр-во' when state=3 then 'Готово' when state=4 then 'Отгрузка' when state=5 then 'Отгружено' else '' end as s_state, sum(cnt_done) as cnt_done, sum(done) as done, id_ii, ii_s_caption, msm_s_caption, gds_s_caption, ral_s_caption, sum(gds_need) as gds_need, stk_gds, vas.id_ral from mnf_app.v_app_spec vas where cnt_done >0 and (state=0 or (state=1 and accept=false)) group by state, id_ii, ii_s_caption, msm_s_caption, gds_s_caption, ral_s_caption, stk_gds, vas.id_ral order by ii_s_caption
        ) q WHERE q.id_ii = pg_temp.fx('product') AND q.cnt_done = 10 AND q.s_state = 'Оформление'),
        'current production does not list the line';
END
$$;

-- Splitting a line for the reserve: the new line carries the given values and its own key.
DO $$
DECLARE
    new_id integer;
    l record;
BEGIN
    EXECUTE format('select mnf_app.ins_app_spec(%s,4,%s, %s,%s, 100.5, 60.25)',
                   pg_temp.fx('product'), pg_temp.fx('doc'), pg_temp.fx('colour'), pg_temp.fx('blank'))
       INTO new_id;
    SELECT * INTO l FROM mnf_app.app_spec WHERE id = new_id;
    ASSERT new_id <> pg_temp.fx('line'), 'returned the old line';
    ASSERT (l.id_ii, l.cnt, l.id_app_doc, l.id_ral, l.id_gds, l.price, l.cost_price, l.state, l.master_id)
         = (pg_temp.fx('product'), 4::numeric, pg_temp.fx('doc')::integer, pg_temp.fx('colour'),
            pg_temp.fx('blank'), 100.5::numeric, 60.25::numeric, 0::numeric, -1::numeric),
        'split line ' || l::text;
    INSERT INTO fx VALUES ('split', new_id);
    -- A flag other than 1 means pieces, as in the seven-argument form.
    new_id := mnf_app.ins_app_spec(pg_temp.fx('product'), 2, pg_temp.fx('doc'), 0,
                                   pg_temp.fx('blank'), 1, 1, 0);
    ASSERT (SELECT cnt FROM mnf_app.app_spec WHERE id = new_id) = 2, 'flag 0';
    ASSERT NOT EXISTS (SELECT 1 FROM mnf_proc_tech.tp_operation WHERE app_spec_id = new_id),
        'a split line got a plan before its materials were released';
    DELETE FROM mnf_app.app_spec WHERE id = new_id;
END
$$;

-- Excess pieces from the work record: the second argument is the blank the issue takes, and
-- the excess line continues the process where the line in production is.
DO $$
DECLARE
    extra integer;
    plan text;
BEGIN
    UPDATE mnf_app.app_spec SET state = 2, accept = true, done = 4 WHERE id = pg_temp.fx('line');
    INSERT INTO mnf_proc_tech.tp_operation (app_spec_id, tp_id, operation_id, done, cnt, orderby)
    SELECT pg_temp.fx('line'), pg_temp.fx('process'), pg_temp.fx('op' || i),
           CASE i WHEN 1 THEN 10 WHEN 2 THEN 4 ELSE 0 END, 10, i
      FROM generate_series(1, 3) i;

    -- 3 pieces at 0.35 of blank each: the client passes 1.05.
    EXECUTE format('select mnf_app.ins_app_spec(%s,1.05,%s, %s,%s, 100, 60,1)',
                   pg_temp.fx('product'), pg_temp.fx('doc'), pg_temp.fx('colour'), pg_temp.fx('blank'))
       INTO extra;
    ASSERT (SELECT cnt FROM mnf_app.app_spec WHERE id = extra) = 3, 'excess pieces';
    SELECT string_agg(format('%s:%s/%s', orderby, trim_scale(done), trim_scale(cnt)), ' ' ORDER BY orderby) INTO plan
      FROM mnf_proc_tech.tp_operation WHERE app_spec_id = extra AND tp_id = pg_temp.fx('process');
    ASSERT plan = '1:3/3 2:0/3 3:0/3', 'excess plan ' || coalesce(plan, 'missing');

    -- The work record then books the excess on the current operation: it must find that row.
    UPDATE mnf_proc_tech.tp_operation SET done = done + 3
     WHERE app_spec_id = extra AND tp_id = pg_temp.fx('process') AND operation_id = pg_temp.fx('op2');
    ASSERT FOUND, 'excess line has no row for the current operation';
END
$$;

-- Deleting lines and requests takes what belongs to them along.
DO $$
BEGIN
    -- One of two lines of the same product and colour goes: the quantity to ship stays.
    DELETE FROM mnf_app.app_spec WHERE id = pg_temp.fx('split');
    ASSERT (SELECT count(*) FROM mnf_app.app_spec_ship WHERE id_app_doc = pg_temp.fx('doc')) = 1,
        'shipment quantity lost while a line of the product remains';

    -- The whole group goes (as the request window deletes it): so does its quantity to ship, and
    -- entering the product again leaves a single one.
    EXECUTE format('delete from  mnf_app.app_spec where id_ii=%s and id_ral=%s and id_app_doc=%s',
                   pg_temp.fx('product'), pg_temp.fx('colour'), pg_temp.fx('doc'));
    ASSERT NOT EXISTS (SELECT 1 FROM mnf_app.app_spec_ship
                        WHERE id_app_doc = pg_temp.fx('doc') AND id_ii = pg_temp.fx('product')
                          AND id_ral = pg_temp.fx('colour')), 'shipment quantity of deleted lines kept';
    INSERT INTO mnf_app.app_spec (id_ii, cnt, id_app_doc, id_ral, id_gds, price, cost_price, master_id)
    VALUES (pg_temp.fx('product'), 7, pg_temp.fx('doc'), pg_temp.fx('colour'), pg_temp.fx('blank'), 100, 60, 0);
    INSERT INTO mnf_app.app_spec_ship (id_ii, id_app_doc, id_ral, cnt)
    VALUES (pg_temp.fx('product'), pg_temp.fx('doc'), pg_temp.fx('colour'), 7);

    -- The request goes: its lines and quantities to ship go with it.
    EXECUTE 'delete from mnf_app.app_doc where id=' || pg_temp.fx('doc');
    ASSERT NOT EXISTS (SELECT 1 FROM mnf_app.app_spec WHERE id_app_doc = pg_temp.fx('doc')), 'lines kept';
    ASSERT NOT EXISTS (SELECT 1 FROM mnf_app.app_spec_ship WHERE id_app_doc = pg_temp.fx('doc')),
        'shipment quantities kept';
END
$$;

-- Reaching this line means every check above held; the runner reports failures by exit code.
