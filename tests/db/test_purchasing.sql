-- Purchase requests: the automatic request of the material reserve and the rules of the
-- purchase tables.

-- The reserve opens an automatic request with the line's executor and production date (as the
-- workstation writes it, day first whatever the session's date order), and later shortages of
-- the same material find it again.
SET DateStyle = 'ISO, MDY';
DO $$
DECLARE
    executor integer;
    doc_id integer;
    d record;
    found_id integer;
BEGIN
    INSERT INTO cmn_contractor.person (s_caption) VALUES ('Снабженец Тест') RETURNING id INTO executor;
    EXECUTE format('select stk_purchase.ins_purch_doc(%s, ''%s'')', executor, '07.03.2025')
       INTO doc_id;
    SELECT * INTO d FROM stk_purchase.purchase_doc WHERE id = doc_id;
    ASSERT d.id_person = executor, 'executor ' || d::text;
    ASSERT d.d_in = DATE '2025-03-07', 'delivery date read month first: ' || d.d_in;
    ASSERT (d.state, d.is_ai, d.id_jur_person) = (0, 1, 0::numeric), 'open, automatic, no supplier yet: ' || d::text;
    ASSERT d.d_date IS NOT NULL, 'creation moment';

    INSERT INTO stk_purchase.purchase_spec (id_gds, cnt, id_purchase_doc, cnt_need, id_app_spec)
    VALUES (104, 12.5, doc_id, 12.5, 12);
    select pd.id INTO found_id from stk_purchase.purchase_doc pd, stk_purchase.purchase_spec ps where ps.id_gds = 104 and ps.id_purchase_doc =pd.id and pd.state=0 and is_ai=1 ORDER BY pd.id DESC LIMIT 1;
    ASSERT found_id = doc_id, 'the reserve does not find the open automatic request';

    -- The date may also come in the server's own notation, or not at all.
    doc_id := stk_purchase.ins_purch_doc(executor, '2025-03-09');
    ASSERT (SELECT d_in FROM stk_purchase.purchase_doc WHERE id = doc_id) = DATE '2025-03-09';
    doc_id := stk_purchase.ins_purch_doc(executor, '');
    ASSERT (SELECT d_in IS NULL AND is_ai = 1 FROM stk_purchase.purchase_doc WHERE id = doc_id);
END
$$;
RESET DateStyle;

-- A purchase line reads its item back as id_item and gets the defaults its window shows;
-- deleting the request takes its lines along.
DO $$
DECLARE
    doc_id integer;
    line record;
BEGIN
    INSERT INTO stk_purchase.purchase_doc( id_jur_person, id_person, d_in)VALUES(4, 4, '10.03.2025')
        RETURNING id INTO doc_id;
    ASSERT (SELECT (state, is_ai) = (0, 0) FROM stk_purchase.purchase_doc WHERE id = doc_id), 'request defaults';
    INSERT INTO stk_purchase.purchase_spec(id_gds, cnt, id_purchase_doc, gds_price, cnt_need)VALUES(303, 20, doc_id, 540.5, 20)
        RETURNING * INTO line;
    ASSERT line.id_item = 303, 'id_item ' || coalesce(line.id_item::text, 'NULL');
    ASSERT (line.state, line.accept) = (0::numeric, false), 'line defaults ' || line::text;
    UPDATE stk_purchase.purchase_spec SET id_gds = 305 WHERE id = line.id;
    ASSERT (SELECT id_item FROM stk_purchase.purchase_spec WHERE id = line.id) = 305, 'id_item does not follow the item';

    EXECUTE 'delete from stk_purchase.purchase_doc where id=' || doc_id;
    ASSERT NOT EXISTS (SELECT 1 FROM stk_purchase.purchase_spec WHERE id_purchase_doc = doc_id), 'lines kept';
END
$$;

-- Reaching this line means every check above held; the runner reports failures by exit code.
