-- Master data: records saved without a parent, department or colour stay listed, personnel
-- numbers follow the person's key, the report views show what the windows enter, and used
-- reference rows cannot be deleted.

-- Records saved with "0 = none" by the editors stay in the lists that inner-join the reference;
-- the placeholder rows themselves appear in no list.
DO $$
DECLARE
    dep integer;
    child integer;
BEGIN
    insert into cmn_department.department(s_caption, s_description, id_parent, type, s_type)VALUES('Участок ОТК' ,'', 0, -1,'')
        RETURNING id INTO dep;
    insert into cmn_department.department(s_caption, s_description, id_parent, type, s_type)VALUES('Лаборатория' ,'', dep, -1,'')
        RETURNING id INTO child;
    insert into hrms_staffpos.staffpos(s_caption, s_description, id_department)VALUES('Контролёр' ,'', 0);
    insert into cmn_inventory_items.nomenclature(s_caption, id_department)VALUES('Прочее' ,0);

    ASSERT (SELECT s_parent FROM (select d.*, d1.s_caption s_parent from cmn_department.department d, cmn_department.v_department d1 where d.id_parent = d1.id order by s_caption) l
             WHERE l.id = dep) = '', 'department without a parent not listed';
    ASSERT (SELECT s_parent FROM (select d.*, d1.s_caption s_parent from cmn_department.department d, cmn_department.v_department d1 where d.id_parent = d1.id order by s_caption) l
             WHERE l.id = child) = 'Участок ОТК', 'parent name';
    ASSERT NOT EXISTS (SELECT 1 FROM (select d.*, d1.s_caption s_parent from cmn_department.department d, cmn_department.v_department d1 where d.id_parent = d1.id order by s_caption) l
                        WHERE l.id = 0), 'placeholder department listed';
    ASSERT (SELECT count(*) FROM cmn_department.v_department WHERE id = 0) = 1, 'none row';

    ASSERT EXISTS (SELECT 1 FROM (SELECT s.*, d.s_caption s_dep FROM hrms_staffpos.staffpos s, cmn_department.department d where d.id=s.id_department order by s.s_caption) l
                    WHERE l.s_caption = 'Контролёр'), 'position without a department not listed';
    ASSERT EXISTS (SELECT 1 FROM (select n.*, d.s_caption s_department from cmn_inventory_items.nomenclature n, cmn_department.department d where d.id=n.id_department order by s_caption) l
                    WHERE l.s_caption = 'Прочее'), 'kind without a department not listed';
    ASSERT NOT EXISTS (SELECT 1 FROM (select n.*, d.s_caption s_department from cmn_inventory_items.nomenclature n, cmn_department.department d where d.id=n.id_department order by s_caption) l
                        WHERE l.id = 0), 'placeholder kind listed';

    -- No warehouse list of any side offers the placeholder department.
    ASSERT NOT EXISTS (SELECT 1 FROM (
                SELECT s_caption, s_type, id FROM cmn_department.department d where d.type =2
                UNION ALL SELECT s_caption, s_type, id FROM cmn_department.department d where d.type =-1
                UNION ALL SELECT s_caption, s_type, id FROM cmn_department.department d where d.type =0 or d.type=1
                UNION ALL SELECT s_caption, s_type, id from cmn_department.department d where d.type>=0) w
            WHERE w.id = 0), 'a warehouse list offers the placeholder department';

    -- Item 0 stands for "no colour" but is never offered as an item or a colour.
    ASSERT NOT EXISTS (SELECT 1 FROM (select ii.id, ii.marka as s_code from cmn_inventory_items.inventory_items ii where ii.id_type =3 and id<>0  order by s_code) c
                        WHERE c.id = 0), 'colour list offers item 0';
    ASSERT NOT EXISTS (SELECT 1 FROM (SELECT os.s_caption as s_type, ii.marka, massa, width, ral, ral_cons, thick, ii.id, id_nom,  n.s_caption s_nom, ii.id_type, ii.id_msm, (select count(pt.id) from  mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) as tp_cnt, (CASE ral WHEN true THEN '+' END) as s_ral, m.s_identification, n.s_caption, NULL as s_caption_gds, 0::t_id as id_gds, 0.0 as cost_price, ii.massa_kg FROM cmn_inventory_items.inventory_items ii left join cmn_inventory_items.nomenclature n on  ii.id_nom = n.id left join cmn_msm.msm m on ii.id_msm = m.id left join mnf_operation.operation_state os on os.id = ii.id_type where ii.id_type != 1 and ii.id<>0 order by ii.marka) l
                        WHERE l.id = 0), 'receipt picker offers item 0';
    -- Finished goods are received in unit 4: it must exist and be the piece.
    ASSERT (SELECT s_identification FROM cmn_msm.msm WHERE id = 4) = 'шт', 'unit 4';
END
$$;

-- The personnel number is the person's key, so the reports and time sheets that match workers
-- by s_code::integer find the same person as the work-record lists that match by id.
DO $$
DECLARE
    p record;
BEGIN
    INSERT INTO cmn_contractor.person (s_caption, s_second_name, s_first_name, s_third_name, id_staffpos, id_department, id_role)VALUES('Лебедев Пётр Ильич', 'Лебедев', 'Пётр', 'Ильич', 8, 5, 6)
        RETURNING * INTO p;
    ASSERT p.s_code = p.id::text, 's_code ' || coalesce(p.s_code, 'NULL');
    ASSERT p.b_employee, 'a new person is not an employee';
    ASSERT EXISTS (SELECT 1 FROM (SELECT person.s_caption, s_second_name, s_first_name, s_third_name, b_employee, person.id, staff.s_caption s_staffpos, staff.id staff_id, dep.s_caption s_department, dep.id dep_id , roles.s_caption s_role, roles.id role_id FROM hrms_staffpos.staffpos staff, cmn_contractor.person person, cmn_department.department dep, adm_role.roles roles where person.b_employee = true and staff.id=person.id_staffpos and dep.id=person.id_department and roles.id = person.id_role order by s_caption) w
                    WHERE w.id = p.id), 'new person not in the employee list';

    BEGIN
        UPDATE cmn_contractor.person SET s_code = '999999' WHERE id = p.id;
        RAISE EXCEPTION 'personnel number could be set apart from the key' USING ERRCODE = 'P0099';
    EXCEPTION
        WHEN generated_always THEN NULL;
    END;

    -- A work record of his, with an uncoloured line, in the journal, the report and the sheets.
    insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod,ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values(p.id, 405, 15, 2.75,20, 1, to_date('04.02.2025', 'DD.MM.YYYY HH24:MI:SS'), 1, 0, 6, now(), 'no', 0, 3, 6, 0, 104, 0);
    insert into accounts_dep.h_tabel(smena, w_id, month, year, d4) values(1, p.id, 2, 2025, 6);

    ASSERT (SELECT fio || '|' || s_caption_color FROM (select smena.id, smena.data, smena.smena, smena.i_id, smena.o_id, smena.w_id, smena.cena,person.s_caption fio, ii1.marka, ot.s_caption vid_oper, (SELECT (CASE id_state WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END)) as nmn, o.id, smena.kol_vo, smena.brak, round((kol_vo::numeric-brak::numeric)*smena.cena::numeric, 2) as summa, smena.prize,time, smena.ok, date(vvod) as vvod, smena.id_doc, smena.id_doc_item, smena.f_gds_qty_use, smena.id_gds_use, smena.id_cons_use, ii.marka as s_caption_color from cmn_contractor.person person,cmn_inventory_items.inventory_items ii1, mnf_operation.operation o,accounts_dep.smena, mnf_operation.operation_type ot, mnf_app.app_spec as2, cmn_inventory_items.inventory_items ii where smena.i_id=ii1.id and smena.o_id=o.id and ii.id = as2.id_ral and as2.id_ii = ii1.id and as2.id=smena.id_doc_item and o.id_type=ot.id and smena.smena=1 and smena.data='04.02.2025' and ok!='ta' and smena.w_id= person.id order by  ii1.marka, fio,ot.s_caption, o.id) j
             WHERE j.w_id = p.id) = 'Лебедев Пётр Ильич|', 'journal entry of an uncoloured line';

    ASSERT (SELECT kolvo::text || '|' || nom || '|' || vid || '|' || naimen FROM (select person.s_caption fio, sum(smena.kol_vo-smena.brak) as kolvo, sum((kol_vo-brak)*smena.cena) as summa,vid_oper.vid, inventory_items.nom, oper.naimen, color from cmn_contractor.person person,accounts_dep.smena,accounts_dep.inventory_items,accounts_dep.vid_oper, accounts_dep.oper where w_id=s_code::integer and inventory_items.id=smena.i_id and vid_oper.id=oper.vid and oper.id=smena.o_id and smena.data<'01.03.2025' and smena.data>='01.02.2025' group by fio, inventory_items.nom, oper.naimen, vid_oper.vid, color order by fio, inventory_items.nom) r
             WHERE r.fio = 'Лебедев Пётр Ильич') = '19|Стойки и опоры|Сверление|1',
        'report by workers does not show the record as entered';

    ASSERT (SELECT summ FROM (select person.s_caption fio, h_tabel.*,(d1+d2+d3+d4+d5+d6+d7+d8+d9+d10+d11 +d12+d13+d14+d15+d16+d17+d18+d19+d20+d21+d22+d23+d24+d25 +d26+d27+d28+d29+d30+d31) as summ from accounts_dep.h_tabel, cmn_contractor.person where h_tabel.w_id=person.s_code::integer and h_tabel.smena=1 and month=2 and year=2025 order by fio) h
             WHERE h.fio = 'Лебедев Пётр Ильич') = 6, 'shift time sheet does not name the worker';
END
$$;

-- The older report tables are the current ones seen the old way.
DO $$
BEGIN
    ASSERT (SELECT naimen FROM accounts_dep.oper WHERE id = 2) = 0, 'painting yields finished goods';
    ASSERT (SELECT naimen FROM accounts_dep.oper WHERE id = 1) = 1, 'drilling yields blanks';
    ASSERT (SELECT vid FROM accounts_dep.oper WHERE id = 2) = 6;
    ASSERT (SELECT vid FROM accounts_dep.vid_oper WHERE id = 6) = 'Покраска';
    ASSERT (SELECT nom || '|' || marka FROM accounts_dep.inventory_items WHERE id = 401) = 'Кронштейны|Кронштейн КР-200';
    ASSERT NOT EXISTS (SELECT 1 FROM accounts_dep.inventory_items WHERE id = 0), 'placeholder item in reports';
    ASSERT (SELECT s_number FROM mnf_doc.doc WHERE id = 4) = '4', 'request number for the request report';
END
$$;

-- Reference rows that records use cannot be deleted; unused ones can, and a process takes its
-- operations along.
DO $$
DECLARE
    stmt text;
    pt numeric;
BEGIN
    FOREACH stmt IN ARRAY ARRAY[
        'delete from cmn_contractor.person where id =2',                 -- executor of requests
        'delete from cmn_contractor.person where id =8',                 -- worker with records
        'delete from cmn_inventory_items.inventory_items where id=201',  -- blank of a process
        'delete from cmn_inventory_items.inventory_items where id=304',  -- colour of lines
        'delete from cmn_department.department where id=10',             -- warehouse with stock
        'delete from cmn_department.department where id=1',              -- parent department
        'delete from cmn_contractor.jur_person where id=1',              -- customer of requests
        'delete from cmn_inventory_items.nomenclature where id=4',       -- kind with items
        'delete from mnf_operation.operation_type where id=6',           -- type of operations
        'delete from hrms_staffpos.staffpos where id=8',                 -- position held
        'delete from mnf_proc_tech.proc_tech where id=1',                -- process planned for lines
        'delete from mnf_operation.operation where id=2',                -- operation with records
        'delete from adm_role.roles where id=6'                          -- role of persons
    ] LOOP
        BEGIN
            EXECUTE stmt;
            RAISE EXCEPTION 'allowed: %', stmt USING ERRCODE = 'P0099';
        EXCEPTION
            WHEN foreign_key_violation THEN NULL;
        END;
    END LOOP;

    delete from cmn_contractor.person where id =16;
    INSERT INTO mnf_proc_tech.proc_tech (s_caption, id_inventory_items, id_gds) VALUES ('Черновик', 404, 204)
        RETURNING id INTO pt;
    INSERT INTO mnf_operation.operation (id_proc_tech, id_type, id_state, id_inventory_items, price, orderby)
    VALUES (pt, 1, 1, 404, 1, 1), (pt, 6, 0, 404, 2, 2);
    EXECUTE 'delete from mnf_proc_tech.proc_tech where id=' || pt;
    ASSERT NOT EXISTS (SELECT 1 FROM mnf_operation.operation WHERE id_proc_tech = pt), 'operations kept';
END
$$;

-- Reaching this line means every check above held; the runner reports failures by exit code.
