-- Demo plant: a small works that cuts and bends sheet and tube into brackets, posts and trays,
-- paints them in RAL colours and ships them. Enough data for every window to show something:
-- reference data, requests in every line state, reservations, work records of this and the
-- previous month, time sheets, receipts, shipments and purchases.
--
-- Dates are relative to the day the demo is loaded, so the journal shows today's work and the
-- reports (previous month by default) have data. Stock balances are opened first and then
-- changed by the same statements the windows run, so the movement journal, reserves and
-- balances agree with the documents.

-- Movements get the day of the document they belong to instead of the load time.
CREATE FUNCTION pg_temp.stamp_moves(moment timestamp) RETURNS void
LANGUAGE sql AS $$
    UPDATE stk_stocks.stk_move SET d_date = moment WHERE d_date > now() - interval '1 hour';
$$;

-- Numbering goes on after the demo rows, which are inserted with their ids; the special ids
-- 7777 and 7778 are left out so that new rows do not jump past them.
CREATE FUNCTION pg_temp.sync_ids() RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    t record;
    seq text;
    top numeric;
BEGIN
    FOR t IN SELECT n.nspname, c.relname
               FROM pg_class c
               JOIN pg_namespace n ON n.oid = c.relnamespace
               JOIN pg_attribute a ON a.attrelid = c.oid AND a.attname = 'id'
              WHERE c.relkind = 'r'
                AND n.nspname NOT IN ('pg_catalog', 'information_schema', 'pg_toast')
                AND n.nspname NOT LIKE 'pg\_temp%' LOOP
        seq := pg_get_serial_sequence(format('%I.%I', t.nspname, t.relname), 'id');
        CONTINUE WHEN seq IS NULL;
        EXECUTE format('SELECT max(id) FROM %I.%I WHERE id < 7777', t.nspname, t.relname) INTO top;
        IF top IS NOT NULL AND top >= 1 THEN
            PERFORM setval(seq::regclass, top::bigint);
        END IF;
    END LOOP;
END
$$;

-- Organisation ----------------------------------------------------------------------------

INSERT INTO cmn_department.department (id, s_caption, s_description, id_parent, type, s_type) VALUES
    (1, 'Администрация', 'Руководство завода', 0, -1, ''),
    (2, 'Отдел маркетинга', 'Заявки покупателей и отгрузки', 1, -1, ''),
    (3, 'Отдел снабжения', 'Закупка материалов и красок', 1, -1, ''),
    (4, 'Бухгалтерия', NULL, 1, -1, ''),
    (5, 'Заготовительный цех', 'Резка, гибка, пробивка', 1, -1, ''),
    (6, 'Окрасочный цех', 'Порошковая покраска', 1, -1, ''),
    (7, 'Сборочный цех', 'Сварка, сборка, упаковка', 1, -1, ''),
    (10, 'Склад сырья', 'Металлопрокат, метизы, упаковка', 3, 2, 'Склад сырья'),
    (11, 'Склад ЛКМ', 'Порошковые краски', 3, 2, 'Склад сырья'),
    (12, 'Склад заготовок', 'Заготовки собственного производства', 5, 1, 'Склад заготовок'),
    (13, 'Склад готовой продукции', 'Основной склад ГП', 1, 0, 'Склад ГП'),
    (14, 'Склад ГП (экспедиция)', 'Площадка отгрузки', 13, 0, 'Склад ГП');

INSERT INTO adm_role.roles (id, s_name, s_caption, d_begin, d_end, b_active) VALUES
    (1, 'admin', 'Администратор', DATE '2015-01-12', NULL, true),
    (2, 'marketing', 'Маркетинг', DATE '2015-01-12', NULL, true),
    (3, 'supply', 'Снабжение', DATE '2015-01-12', NULL, true),
    (4, 'storekeeper', 'Кладовщик', DATE '2015-01-12', NULL, true),
    (5, 'master', 'Мастер участка', DATE '2015-01-12', NULL, true),
    (6, 'worker', 'Рабочий', DATE '2015-01-12', NULL, true),
    (7, 'economist', 'Экономист', DATE '2016-03-01', NULL, true),
    (8, 'planner', 'Планировщик', DATE '2016-03-01', NULL, true),
    (9, 'quality', 'Контроль качества', DATE '2016-03-01', DATE '2019-06-30', false);

INSERT INTO hrms_staffpos.staffpos (id, s_caption, s_description, id_department) VALUES
    (1, 'Директор', NULL, 1),
    (2, 'Менеджер по продажам', 'Ведёт заявки покупателей', 2),
    (3, 'Менеджер по снабжению', NULL, 3),
    (4, 'Экономист', NULL, 4),
    (5, 'Кладовщик склада сырья', NULL, 10),
    (6, 'Кладовщик склада ГП', NULL, 13),
    (7, 'Мастер участка', NULL, 5),
    (8, 'Резчик металла', NULL, 5),
    (9, 'Гибщик', NULL, 5),
    (10, 'Сварщик', NULL, 7),
    (11, 'Маляр', 'Порошковая покраска', 6),
    (12, 'Сборщик', NULL, 7),
    (13, 'Инженер-технолог', NULL, 1);

INSERT INTO cmn_contractor.person (id, s_caption, s_second_name, s_first_name, s_third_name,
                                   b_employee, id_staffpos, id_department, id_role) VALUES
    (1, 'Громов Виктор Павлович', 'Громов', 'Виктор', 'Павлович', true, 1, 1, 1),
    (2, 'Лукина Ольга Сергеевна', 'Лукина', 'Ольга', 'Сергеевна', true, 2, 2, 2),
    (3, 'Ершов Денис Андреевич', 'Ершов', 'Денис', 'Андреевич', true, 2, 2, 2),
    (4, 'Соболева Марина Игоревна', 'Соболева', 'Марина', 'Игоревна', true, 3, 3, 3),
    (5, 'Тарасов Илья Николаевич', 'Тарасов', 'Илья', 'Николаевич', true, 5, 10, 4),
    (6, 'Белова Анна Викторовна', 'Белова', 'Анна', 'Викторовна', true, 6, 13, 4),
    (7, 'Кузнецов Павел Олегович', 'Кузнецов', 'Павел', 'Олегович', true, 7, 5, 5),
    (8, 'Фёдоров Алексей Иванович', 'Фёдоров', 'Алексей', 'Иванович', true, 8, 5, 6),
    (9, 'Зайцев Роман Юрьевич', 'Зайцев', 'Роман', 'Юрьевич', true, 8, 5, 6),
    (10, 'Морозов Сергей Петрович', 'Морозов', 'Сергей', 'Петрович', true, 9, 5, 6),
    (11, 'Волков Андрей Дмитриевич', 'Волков', 'Андрей', 'Дмитриевич', true, 10, 7, 6),
    (12, 'Никитин Максим Александрович', 'Никитин', 'Максим', 'Александрович', true, 11, 6, 6),
    (13, 'Орлова Елена Валерьевна', 'Орлова', 'Елена', 'Валерьевна', true, 11, 6, 6),
    (14, 'Комаров Игорь Степанович', 'Комаров', 'Игорь', 'Степанович', true, 12, 7, 6),
    (15, 'Семёнова Татьяна Михайловна', 'Семёнова', 'Татьяна', 'Михайловна', true, 4, 4, 7),
    (16, 'Павлов Николай Евгеньевич', 'Павлов', 'Николай', 'Евгеньевич', true, 13, 1, 8);

-- 7777, the customer whose goods stay in our warehouse on safe keeping, comes with the schema.
INSERT INTO cmn_contractor.jur_person (id, s_caption, s_full_caption, s_inn, s_ogrn) VALUES
    (1, 'СтройКомплект', 'ООО "СтройКомплект"', '7701234567', '1027700123456'),
    (2, 'Теплосеть-Сервис', 'АО "Теплосеть-Сервис"', '5402345678', '1045402345671'),
    (3, 'Вентмонтаж', 'ООО "Вентмонтаж"', '6658345612', '1116658012345'),
    (4, 'Металлснаб-Урал', 'ООО "Металлснаб-Урал"', '6671456789', '1146671001234'),
    (5, 'Лакокраска', 'ООО "Лакокраска"', '7813567890', '1097847123456'),
    (6, 'Метизторг', 'ООО "Метизторг"', '5260678901', '1125260004567'),
    (7, 'ИП Корнилов', 'ИП Корнилов Сергей Петрович', '526001234567', '314526000012345');

-- Items -------------------------------------------------------------------------------------

-- Kind 7 is paints: the material list releases a paint line only together with its blank.
INSERT INTO cmn_inventory_items.nomenclature (id, s_caption, id_department) VALUES
    (1, 'Металлопрокат', 10),
    (2, 'Метизы', 10),
    (3, 'Заготовки', 12),
    (4, 'Кронштейны', 13),
    (5, 'Стойки и опоры', 13),
    (6, 'Лотки', 13),
    (7, 'Краски', 11),
    (8, 'Упаковка', 10);

INSERT INTO cmn_inventory_items.inventory_items
    (id, marka, id_type, id_nom, id_msm, massa, massa_kg, width, thick, ral, ral_cons, cost_price, s_code) VALUES
    -- bought materials
    (101, 'Лист г/к 2 мм Ст3', 0, 1, 1, 0, 0, 2500, 2, false, 0, 85.625, 'М-101'),
    (102, 'Лист оцинкованный 1 мм', 0, 1, 1, 0, 0, 2000, 1, false, 0, 112, 'М-102'),
    (103, 'Труба профильная 40x20x2', 0, 1, 2, 0, 0, 6000, 2, false, 0, 145, 'М-103'),
    (104, 'Полоса 40x4 Ст3', 0, 1, 1, 0, 0, 6000, 4, false, 0, 96, 'М-104'),
    (105, 'Болт М8x30 оцинк.', 0, 2, 4, 0, 0.015, 30, 0, false, 0, 4.2, 'М-105'),
    (106, 'Гайка М8 оцинк.', 0, 2, 4, 0, 0.005, 0, 0, false, 0, 1.1, 'М-106'),
    (107, 'Коробка картонная 600x400', 0, 8, 4, 0, 0.3, 600, 0, false, 0, 38, 'М-107'),
    -- blanks made here; massa is the material per blank
    (201, 'Заготовка кронштейна КР-200', 2, 3, 4, 1.25, 1.2, 200, 2, false, 0, 120.4, 'З-201'),
    (202, 'Заготовка кронштейна КР-300', 2, 3, 4, 1.8, 1.75, 300, 2, false, 0, 165, 'З-202'),
    (203, 'Заготовка стойки СТ-1000', 2, 3, 4, 1.05, 1.6, 1000, 2, false, 0, 171, 'З-203'),
    (204, 'Заготовка лотка ЛТ-200', 2, 3, 4, 2.4, 2.35, 2000, 1, false, 0, 290, 'З-204'),
    -- paints, marka is the colour code, ordered by s_code
    (301, 'RAL 1015', 3, 7, 1, 0, 0, 0, 0, false, 0, 520, '1015'),
    (302, 'RAL 3020', 3, 7, 1, 0, 0, 0, 0, false, 0, 560, '3020'),
    (303, 'RAL 5005', 3, 7, 1, 0, 0, 0, 0, false, 0, 545, '5005'),
    (304, 'RAL 7035', 3, 7, 1, 0, 0, 0, 0, false, 0, 478.75, '7035'),
    (305, 'RAL 9005', 3, 7, 1, 0, 0, 0, 0, false, 0, 495, '9005'),
    (306, 'RAL 9016', 3, 7, 1, 0, 0, 0, 0, false, 0, 510, '9016'),
    -- products; massa is the blank per piece, ral_cons the paint per piece
    (401, 'Кронштейн КР-200', 1, 4, 4, 1, 1.2, 200, 2, true, 0.08, 177.85, 'И-401'),
    (402, 'Кронштейн КР-300', 1, 4, 4, 1, 1.75, 300, 2, true, 0.11, 240.55, 'И-402'),
    (403, 'Стойка СТ-1000', 1, 5, 4, 1, 1.6, 1000, 2, true, 0.15, 298.375, 'И-403'),
    (404, 'Лоток ЛТ-200', 1, 6, 4, 1, 2.35, 2000, 1, true, 0.2, 420, 'И-404'),
    (405, 'Опора регулируемая ОР-50', 1, 5, 4, 0.6, 0.58, 50, 4, false, 0, 88, 'И-405');

-- Operations and processes ------------------------------------------------------------------

INSERT INTO mnf_operation.operation_type (id, s_caption, s_description) VALUES
    (1, 'Резка', 'Лазерная и гильотинная резка'),
    (2, 'Гибка', 'Листогибочный пресс'),
    (3, 'Сверление', NULL),
    (4, 'Сварка', 'Полуавтомат'),
    (5, 'Зачистка', 'Зачистка швов и кромок'),
    (6, 'Покраска', 'Порошковая покраска с полимеризацией'),
    (7, 'Сборка', NULL),
    (8, 'Упаковка', NULL),
    (9, 'Пробивка', 'Координатно-пробивной пресс');

INSERT INTO mnf_proc_tech.proc_tech (id, s_caption, id_inventory_items, id_gds) VALUES
    (1, 'ТП кронштейн КР-200', 401, 201),
    (2, 'ТП кронштейн КР-300', 402, 202),
    (3, 'ТП стойка СТ-1000', 403, 203),
    (4, 'ТП лоток ЛТ-200', 404, 204),
    (5, 'ТП опора ОР-50', 405, 104),
    (6, 'ТП заготовка КР-200', 201, 101),
    (7, 'ТП заготовка КР-300', 202, 101),
    (8, 'ТП заготовка СТ-1000', 203, 103),
    (9, 'ТП заготовка ЛТ-200', 204, 102);

-- id_state 1: the result is still a blank; 0: a finished piece.
INSERT INTO mnf_operation.operation (id, id_proc_tech, id_type, id_state, id_inventory_items, price, orderby) VALUES
    (1, 1, 3, 1, 401, 6.50, 1),
    (2, 1, 6, 0, 401, 9.75, 2),
    (3, 1, 8, 0, 401, 2.40, 3),
    (4, 2, 3, 1, 402, 7.20, 1),
    (5, 2, 6, 0, 402, 11.50, 2),
    (6, 2, 8, 0, 402, 2.40, 3),
    (7, 3, 4, 1, 403, 25.00, 1),
    (8, 3, 5, 1, 403, 8.125, 2),
    (9, 3, 6, 0, 403, 18.00, 3),
    (10, 3, 8, 0, 403, 3.50, 4),
    (11, 4, 9, 1, 404, 5.80, 1),
    (12, 4, 6, 0, 404, 14.20, 2),
    (13, 4, 8, 0, 404, 2.90, 3),
    (14, 5, 1, 1, 405, 3.10, 1),
    (15, 5, 3, 1, 405, 2.75, 2),
    (16, 5, 7, 0, 405, 6.40, 3),
    (17, 6, 1, 1, 201, 4.30, 1),
    (18, 6, 2, 1, 201, 5.15, 2),
    (19, 7, 1, 1, 202, 4.90, 1),
    (20, 7, 2, 1, 202, 6.05, 2),
    (21, 8, 1, 1, 203, 3.60, 1),
    (22, 9, 1, 1, 204, 5.40, 1),
    (23, 9, 2, 1, 204, 7.35, 2);

-- Opening balances --------------------------------------------------------------------------

INSERT INTO stk_stocks.stock (id, id_stock, id_ii, id_ral, count, reserve, price, gds_price, job_price, ral_price) VALUES
    (1, 10, 101, 0, 2400, 0, 85.50, 0, 0, 0),
    (2, 10, 102, 0, 1300, 0, 112, 0, 0, 0),
    (3, 10, 103, 0, 900, 0, 145, 0, 0, 0),
    (4, 10, 104, 0, 350, 0, 96, 0, 0, 0),
    (5, 10, 105, 0, 3000, 0, 4.20, 0, 0, 0),
    (6, 10, 106, 0, 5000, 0, 1.10, 0, 0, 0),
    (7, 10, 107, 0, 800, 0, 38, 0, 0, 0),
    (8, 11, 301, 0, 45, 0, 520, 0, 0, 0),
    (9, 11, 302, 0, 60, 0, 560, 0, 0, 0),
    (10, 11, 303, 0, 38, 0, 545, 0, 0, 0),
    (11, 11, 304, 0, 70, 0, 485, 0, 0, 0),
    (12, 11, 305, 0, 85, 0, 495, 0, 0, 0),
    (13, 11, 306, 0, 25, 0, 510, 0, 0, 0),
    (14, 12, 201, 0, 600, 0, 120.40, 0, 0, 0),
    (15, 12, 202, 0, 250, 0, 165, 0, 0, 0),
    (16, 12, 203, 0, 180, 0, 171, 0, 0, 0),
    (17, 12, 204, 0, 40, 0, 290, 0, 0, 0),
    (18, 13, 401, 305, 80, 0, 177.85, 159.20, 18.65, 0),
    (19, 13, 402, 302, 40, 0, 240.55, 219.45, 21.10, 0),
    (20, 13, 405, 0, 200, 0, 88, 71.20, 16.80, 0),
    (21, 14, 401, 304, 30, 0, 177.85, 159.20, 18.65, 0);
SELECT pg_temp.stamp_moves((date_trunc('month', current_date) - interval '1 month' - interval '5 days')::date + time '08:30');

-- Production requests -----------------------------------------------------------------------

-- 1, 2: being drawn up and reserved; 3: in production; 4: made, partly shipped; 5: blanks for a
-- line of 2; 6: shipped; 7: made, waiting to be received.
INSERT INTO mnf_app.app_doc (id, d_date, id_jur_person, id_person, d_mnf, d_out, id_app_doc, id_app_spec, state) VALUES
    (1, current_date - 1 + time '10:12', 1, 2, current_date + 10, current_date + 14, 0, 0, 0),
    (2, current_date - 6 + time '11:40', 2, 3, current_date + 5, current_date + 12, 0, 0, 0),
    (3, current_date - 12 + time '09:05', 3, 2, current_date - 4, current_date + 3, 0, 0, 0),
    (4, (date_trunc('month', current_date) - interval '1 month')::date + 1 + time '14:20', 1, 3,
        (date_trunc('month', current_date) - interval '1 month')::date + 3,
        (date_trunc('month', current_date) - interval '1 month')::date + 20, 0, 0, 0),
    (5, current_date - 5 + time '15:02', 2, 3, current_date + 5, current_date + 12, 2, 4, 0),
    (6, (date_trunc('month', current_date) - interval '1 month')::date + 8 + time '10:00', 2, 2,
        (date_trunc('month', current_date) - interval '1 month')::date + 10,
        (date_trunc('month', current_date) - interval '1 month')::date + 18, 0, 0, 1),
    (7, current_date - 9 + time '16:45', 3, 3, current_date - 8, current_date + 2, 0, 0, 0);

INSERT INTO mnf_app.app_spec (id, id_app_doc, id_ii, id_ral, id_gds, cnt, done, state, accept, accept_stock,
                              price, cost_price, gds_price, job_price, master_id, id_stock_in) VALUES
    (1, 1, 401, 304, 201, 200, 0, 0, false, 0, 310, 177.85, 0, 0, 0, NULL),
    (2, 1, 403, 303, 203, 50, 0, 0, false, 0, 620, 298.375, 0, 0, 0, NULL),
    (3, 2, 402, 302, 202, 120, 0, 1, true, 0, 450, 240.55, 0, 0, 0, NULL),
    (4, 2, 404, 306, 204, 80, 0, 1, false, 0, 790, 420, 0, 0, 0, NULL),
    (5, 3, 401, 305, 201, 100, 40, 2, true, 0, 320, 177.85, 16000, 0, 0, NULL),
    (6, 3, 405, 0, 104, 300, 120, 2, true, 0, 120, 88, 17280, 0, 0, NULL),
    (7, 4, 403, 304, 203, 60, 60, 3, true, 2, 610, 298.375, 14625, 3277.50, 0, 3),
    (8, 4, 401, 304, 201, 150, 150, 4, true, 2, 310, 177.85, 23880, 2797.50, 0, 3),
    (9, 5, 204, 0, 102, 40, 0, 0, false, 0, 790, 290, 0, 0, -1, NULL),
    (10, 6, 402, 305, 202, 30, 30, 5, true, 2, 450, 240.55, 6583.50, 633, 0, 4),
    (11, 7, 401, 301, 201, 40, 40, 3, true, 0, 330, 177.85, 6480, 0, 0, NULL),
    (12, 2, 405, 0, 104, 800, 0, 1, false, 0, 118, 88, 0, 0, 0, NULL);

INSERT INTO mnf_app.app_spec_ship (id_app_doc, id_ii, id_ral, cnt, shipped) VALUES
    (1, 401, 304, 200, 0),
    (1, 403, 303, 50, 0),
    (2, 402, 302, 120, 0),
    (2, 404, 306, 80, 0),
    (2, 405, 0, 800, 0),
    (3, 401, 305, 100, 0),
    (3, 405, 0, 300, 0),
    (4, 403, 304, 60, 0),
    (4, 401, 304, 150, 0),
    (6, 402, 305, 30, 0),
    (7, 401, 301, 40, 0);

-- Operation plans of the lines that went into production.
INSERT INTO mnf_proc_tech.tp_operation (app_spec_id, tp_id, operation_id, cnt, done, orderby) VALUES
    (5, 1, 1, 100, 100, 1), (5, 1, 2, 100, 40, 2), (5, 1, 3, 100, 0, 3),
    (6, 5, 14, 300, 300, 1), (6, 5, 15, 300, 120, 2), (6, 5, 16, 300, 0, 3),
    (7, 3, 7, 60, 60, 1), (7, 3, 8, 60, 60, 2), (7, 3, 9, 60, 60, 3), (7, 3, 10, 60, 60, 4),
    (8, 1, 1, 150, 150, 1), (8, 1, 2, 150, 150, 2), (8, 1, 3, 150, 150, 3),
    (10, 2, 4, 30, 30, 1), (10, 2, 5, 30, 30, 2), (10, 2, 6, 30, 30, 3),
    (11, 1, 1, 40, 40, 1), (11, 1, 2, 40, 40, 2), (11, 1, 3, 40, 40, 3);

-- Purchasing --------------------------------------------------------------------------------

-- 1 was opened by the reserve for the strip short on line 12; 2 is out for purchase; 3 has been
-- received; 4 is still being drawn up.
INSERT INTO stk_purchase.purchase_doc (id, d_date, d_in, id_jur_person, id_person, id_app_doc, id_app_spec, state, is_ai) VALUES
    (1, current_date - 1 + time '09:30', current_date + 5, 0, 3, NULL, NULL, 0, 1),
    (2, current_date - 8 + time '13:10', current_date + 7, 4, 4, NULL, NULL, 1, 0),
    (3, current_date - 25 + time '10:00', current_date - 20, 5, 4, NULL, NULL, 2, 0),
    (4, current_date - 2 + time '12:00', current_date + 9, 5, 4, NULL, NULL, 0, 0);

INSERT INTO stk_purchase.purchase_spec (id, id_purchase_doc, id_gds, id_app_spec, cnt, cnt_need, gds_price, state, accept) VALUES
    (1, 1, 104, 12, 310, 310, 0, 0, false),
    (2, 2, 101, NULL, 1000, 1000, 84, 1, false),
    (3, 2, 103, NULL, 400, 400, 143, 1, false),
    (4, 3, 304, NULL, 50, 50, 470, 2, true),
    (5, 4, 303, NULL, 20, 20, 540, 0, false),
    (6, 4, 306, NULL, 15, 15, 505, 0, false);

-- Receipts of bought materials --------------------------------------------------------------

INSERT INTO stk_stocks.stock_in (id, date_in, d_datetime, id_department, id_jur_pers, id_accomp_doc) VALUES
    (1, current_date - 20, current_date - 20 + time '10:00', 11, 5, '1452'),
    (2, current_date - 3, current_date - 3 + time '11:20', 10, 4, '2871');

INSERT INTO stk_stocks.spec_in (id, id_stock_in, id_gds, id_msm, cnt_gds, price, accept, id_purchase_spec, d_datetime) VALUES
    (1, 1, 304, 1, 50, 470, true, 4, current_date - 20),
    (2, 2, 101, 1, 800, 86, true, NULL, current_date - 3),
    (3, 2, 105, 4, 2000, 4.20, false, NULL, current_date - 3);

-- Acceptance of order 1: (485 * 70 + 470 * 50) / 120 = 478.75.
UPDATE stk_stocks.stock SET count = count + 50, price = 478.75 WHERE id_stock = 11 AND id_ii = 304;
UPDATE stk_stocks.stock SET price = 478.75 WHERE id_ii = 304;
SELECT pg_temp.stamp_moves(current_date - 20 + time '10:40');

-- Acceptance of the sheet in order 2: (85.5 * 2400 + 86 * 800) / 3200 = 85.625.
UPDATE stk_stocks.stock SET count = count + 800, price = 85.625 WHERE id_stock = 10 AND id_ii = 101;
UPDATE stk_stocks.stock SET price = 85.625 WHERE id_ii = 101;
SELECT pg_temp.stamp_moves(current_date - 3 + time '11:45');

-- Issue to production -----------------------------------------------------------------------

-- Material lines: blank and paint of every line that was reserved. Line 3 is reserved but not
-- yet released to the shop; the others were released.
INSERT INTO stk_stocks.spec_out (id, id_stock_out, id_stock, id_gds, id_ral, cnt_gds, price, id_app_doc, id_app_spec, accept, so_state, d_datetime) VALUES
    (1, 0, 12, 202, 0, 120, 165, 2, 3, false, 0, current_date - 4 + time '09:10'),
    (2, 0, 11, 302, 0, 13.2, 560, 2, 3, false, 0, current_date - 4 + time '09:10'),
    (3, 0, 12, 201, 0, 100, 120.40, 3, 5, true, 0, current_date - 10 + time '08:50'),
    (4, 0, 11, 305, 0, 8, 495, 3, 5, true, 0, current_date - 10 + time '08:50'),
    (5, 0, 10, 104, 0, 180, 96, 3, 6, true, 0, current_date - 10 + time '09:05'),
    (6, 0, 12, 203, 0, 60, 171, 4, 7, true, 0, (date_trunc('month', current_date) - interval '1 month')::date + 4 + time '08:30'),
    (7, 0, 11, 304, 0, 9, 485, 4, 7, true, 0, (date_trunc('month', current_date) - interval '1 month')::date + 4 + time '08:30'),
    (8, 0, 12, 201, 0, 150, 120.40, 4, 8, true, 0, (date_trunc('month', current_date) - interval '1 month')::date + 9 + time '08:30'),
    (9, 0, 11, 304, 0, 12, 485, 4, 8, true, 0, (date_trunc('month', current_date) - interval '1 month')::date + 9 + time '08:30'),
    (10, 0, 12, 202, 0, 30, 165, 6, 10, true, 0, (date_trunc('month', current_date) - interval '1 month')::date + 13 + time '08:30'),
    (11, 0, 11, 305, 0, 3.3, 495, 6, 10, true, 0, (date_trunc('month', current_date) - interval '1 month')::date + 13 + time '08:30'),
    (12, 0, 12, 201, 0, 40, 120.40, 7, 11, true, 0, current_date - 7 + time '08:40'),
    (13, 0, 11, 301, 0, 3.2, 520, 7, 11, true, 0, current_date - 7 + time '08:40');

-- The reserves those lines placed on the warehouse rows.
UPDATE stk_stocks.stock s SET reserve = s.reserve + r.qty
  FROM (SELECT so.id_stock, so.id_gds, sum(so.cnt_gds) AS qty
          FROM stk_stocks.spec_out so
         WHERE so.id_stock_out = 0
         GROUP BY so.id_stock, so.id_gds) r
 WHERE s.id_stock = r.id_stock AND s.id_ii = r.id_gds AND s.id_ral = 0;

-- Work records ------------------------------------------------------------------------------

-- Previous month: lines 7, 8 and 10 went all the way through; this month: line 11 is made,
-- lines 5 and 6 are under way (today in every shift and overtime).
INSERT INTO accounts_dep.smena (id, data, smena, w_id, o_id, i_id, color, kol_vo, brak, cena, prize, time, ok, vvod, id_doc, id_doc_item, id_gds_use, id_cons_use, f_gds_qty_use)
SELECT r.id, r.day, r.shift, r.w_id, r.o_id, r.i_id, 0, r.kol_vo, r.brak, o.price, 0, r.hours, r.ok,
       r.day + time '17:30', r.id_doc, r.id_doc_item, pt.id_gds, 0, 0
  FROM (VALUES
        (1, (date_trunc('month', current_date) - interval '1 month')::date + 5, 1, 11, 7, 403, 60, 0, 8, 'ok', 4, 7),
        (2, (date_trunc('month', current_date) - interval '1 month')::date + 6, 1, 10, 8, 403, 60, 2, 6, 'ok', 4, 7),
        (3, (date_trunc('month', current_date) - interval '1 month')::date + 7, 2, 13, 9, 403, 60, 0, 8, 'ok', 4, 7),
        (4, (date_trunc('month', current_date) - interval '1 month')::date + 8, 1, 14, 10, 403, 60, 0, 3, 'ok', 4, 7),
        (5, (date_trunc('month', current_date) - interval '1 month')::date + 10, 1, 8, 1, 401, 150, 0, 8, 'ok', 4, 8),
        (6, (date_trunc('month', current_date) - interval '1 month')::date + 11, 1, 12, 2, 401, 150, 1, 8, 'ok', 4, 8),
        (7, (date_trunc('month', current_date) - interval '1 month')::date + 12, 2, 14, 3, 401, 150, 0, 5, 'ok', 4, 8),
        (8, (date_trunc('month', current_date) - interval '1 month')::date + 14, 1, 9, 4, 402, 30, 0, 3, 'ok', 6, 10),
        (9, (date_trunc('month', current_date) - interval '1 month')::date + 15, 1, 13, 5, 402, 30, 0, 4, 'ok', 6, 10),
        (10, (date_trunc('month', current_date) - interval '1 month')::date + 15, 2, 14, 6, 402, 30, 0, 2, 'ok', 6, 10),
        (11, current_date - 6, 1, 9, 1, 401, 40, 0, 4, 'no', 7, 11),
        (12, current_date - 5, 1, 12, 2, 401, 40, 0, 5, 'no', 7, 11),
        (13, current_date - 4, 2, 14, 3, 401, 40, 0, 2, 'no', 7, 11),
        (14, current_date - 3, 1, 8, 1, 401, 60, 0, 8, 'no', 3, 5),
        (15, current_date - 3, 2, 9, 1, 401, 40, 0, 6, 'no', 3, 5),
        (16, current_date - 2, 1, 10, 14, 405, 300, 3, 8, 'no', 3, 6),
        (17, current_date, 1, 12, 2, 401, 40, 1, 7, 'no', 3, 5),
        (18, current_date, 1, 14, 15, 405, 30, 0, 4, 'no', 3, 6),
        (19, current_date, 2, 11, 15, 405, 30, 0, 4, 'no', 3, 6),
        (20, current_date, 4, 8, 15, 405, 40, 0, 3, 'no', 3, 6),
        (21, current_date, 3, 9, 15, 405, 20, 0, 5, 'no', 3, 6)
       ) AS r(id, day, shift, w_id, o_id, i_id, kol_vo, brak, hours, ok, id_doc, id_doc_item)
  JOIN mnf_operation.operation o ON o.id = r.o_id
  JOIN mnf_proc_tech.proc_tech pt ON pt.id = o.id_proc_tech;

-- Write-offs the work records made: the blank at each line's first operation, the paint at
-- its painting operation, from the warehouse of the line's material line.
UPDATE stk_stocks.stock s SET count = s.count - w.qty, reserve = s.reserve - w.qty
  FROM (SELECT so.id_stock, so.id_gds, sum(w.qty) AS qty
          FROM (SELECT sm.id_doc_item, pt.id_gds AS id_gds, ii.massa * sm.kol_vo AS qty
                  FROM accounts_dep.smena sm
                  JOIN mnf_operation.operation o ON o.id = sm.o_id
                  JOIN mnf_proc_tech.proc_tech pt ON pt.id = o.id_proc_tech
                  JOIN cmn_inventory_items.inventory_items ii ON ii.id = pt.id_inventory_items
                 WHERE o.orderby = 1
                UNION ALL
                SELECT sm.id_doc_item, as1.id_ral, ii.ral_cons * sm.kol_vo
                  FROM accounts_dep.smena sm
                  JOIN mnf_operation.operation o ON o.id = sm.o_id
                  JOIN mnf_operation.operation_type ot ON ot.id = o.id_type
                  JOIN mnf_app.app_spec as1 ON as1.id = sm.id_doc_item
                  JOIN cmn_inventory_items.inventory_items ii ON ii.id = as1.id_ii
                 WHERE upper(trim(ot.s_caption)) = 'ПОКРАСКА') w
          JOIN stk_stocks.spec_out so ON so.id_app_spec = w.id_doc_item AND so.id_gds = w.id_gds
         WHERE so.id_stock_out = 0
         GROUP BY so.id_stock, so.id_gds) w
 WHERE s.id_stock = w.id_stock AND s.id_ii = w.id_gds AND s.id_ral = 0;
SELECT pg_temp.stamp_moves(current_date - 1 + time '17:40');

SELECT pg_temp.sync_ids();

-- Two brigades: the painting of line 8 by two painters and the cutting of line 6 by two men.
INSERT INTO accounts_dep.person_temp (id_smena, id_person) VALUES (6, 13), (16, 11);
SELECT accounts_dep.divide_between_person(6);
SELECT accounts_dep.divide_between_person(16);

-- Time sheet cells of every worker, shift and day that has work records.
SELECT accounts_dep.refresh_h_tabel_day(d.w_id, d.smena, d.data)
  FROM (SELECT DISTINCT w_id, smena, data FROM accounts_dep.smena) d;

-- Time-paid work of this month and its rows in the time grids (shift 0, kept apart from the
-- shift sheets).
INSERT INTO accounts_dep.fatigue (id_p, id_o, d_date, cnt, price, i_night) VALUES
    (10, 7777, date_trunc('month', current_date)::date + 1, 4, 220, 0),
    (10, 7777, date_trunc('month', current_date)::date + 2, 3, 220, 0),
    (11, 7777, date_trunc('month', current_date)::date + 1, 2, 260, 1),
    (14, 7777, date_trunc('month', current_date)::date + 3, 4, 220, 0),
    (13, 7778, date_trunc('month', current_date)::date + 4, 8, 310, 0),
    (9, 7778, date_trunc('month', current_date)::date + 5, 8, 295, 0);

DO $$
DECLARE
    f record;
BEGIN
    FOR f IN SELECT id_p, id_o, i_night, d_date, sum(cnt) AS hours
               FROM accounts_dep.fatigue
              GROUP BY id_p, id_o, i_night, d_date LOOP
        INSERT INTO accounts_dep.h_tabel (w_id, smena, year, month, i_type, i_night)
        VALUES (f.id_p, 0, extract(year FROM f.d_date), extract(month FROM f.d_date), f.id_o, f.i_night)
        ON CONFLICT (w_id, smena, year, month, i_type, i_night) DO NOTHING;
        EXECUTE format('UPDATE accounts_dep.h_tabel SET %I = $1 WHERE w_id = $2 AND smena = 0'
                       ' AND year = $3 AND month = $4 AND i_type = $5 AND i_night = $6',
                       'd' || extract(day FROM f.d_date)::integer)
            USING f.hours, f.id_p, extract(year FROM f.d_date)::integer,
                  extract(month FROM f.d_date)::integer, f.id_o, f.i_night;
    END LOOP;
END
$$;

-- Finished goods received from the shop -----------------------------------------------------

INSERT INTO stk_stocks.stock_in (id, date_in, d_datetime, id_department, id_jur_pers, id_accomp_doc) VALUES
    (3, (date_trunc('month', current_date) - interval '1 month')::date + 14,
        (date_trunc('month', current_date) - interval '1 month')::date + 14 + time '15:00', 13, 7, '0'),
    (4, (date_trunc('month', current_date) - interval '1 month')::date + 16,
        (date_trunc('month', current_date) - interval '1 month')::date + 16 + time '15:00', 13, 6, '0');

INSERT INTO stk_stocks.spec_in (id, id_stock_in, id_gds, id_msm, cnt_gds, price, accept, id_app_spec, d_datetime) VALUES
    (4, 3, 403, 4, 60, 17902.50, true, 7, (date_trunc('month', current_date) - interval '1 month')::date + 14),
    (5, 3, 401, 4, 150, 26677.50, true, 8, (date_trunc('month', current_date) - interval '1 month')::date + 14),
    (6, 4, 402, 4, 30, 7216.50, true, 10, (date_trunc('month', current_date) - interval '1 month')::date + 16);

INSERT INTO stk_stocks.stock (id, id_stock, id_ii, id_ral, count, reserve, price, gds_price, job_price) VALUES
    (22, 13, 403, 304, 60, 0, 298.375, 243.75, 54.625),
    (23, 13, 401, 304, 150, 0, 177.85, 159.20, 18.65),
    (24, 13, 402, 305, 30, 0, 240.55, 219.45, 21.10);
SELECT pg_temp.stamp_moves((date_trunc('month', current_date) - interval '1 month')::date + 16 + time '15:10');

-- Shipments ---------------------------------------------------------------------------------

-- 1 shipped 100 of the 150 brackets of request 4, 2 holds the other 50; 3 shipped request 6;
-- 4 is open for the safe-keeping customer.
INSERT INTO stk_stocks.stock_out (id, date_out, d_datetime, id_jur_pers, id_person, id_department, id_accomp_doc, state) VALUES
    (1, current_date - 2, current_date - 4 + time '12:00', 1, 2, NULL, '0', 1),
    (2, current_date + 1, current_date - 1 + time '16:20', 1, 3, NULL, '0', 0),
    (3, (date_trunc('month', current_date) - interval '1 month')::date + 18,
        (date_trunc('month', current_date) - interval '1 month')::date + 17 + time '11:00', 2, 2, NULL, '0', 1),
    (4, current_date + 3, current_date + time '08:15', 7777, 6, NULL, '0', 0);

INSERT INTO stk_stocks.spec_out (id, id_stock_out, id_stock, id_gds, id_ral, cnt_gds, price, id_app_doc, id_app_spec, accept, so_state, d_datetime) VALUES
    (14, 1, 13, 401, 304, 100, 310, 4, 0, true, 1, current_date - 4 + time '12:05'),
    (15, 2, 13, 401, 304, 50, 310, 4, 0, false, 0, current_date - 1 + time '16:25'),
    (16, 3, 13, 402, 305, 30, 450, 6, 0, true, 1, (date_trunc('month', current_date) - interval '1 month')::date + 17 + time '11:05');

UPDATE mnf_app.app_spec_ship SET shipped = shipped + 150 WHERE id_app_doc = 4 AND id_ii = 401 AND id_ral = 304;
UPDATE mnf_app.app_spec_ship SET shipped = shipped + 30 WHERE id_app_doc = 6 AND id_ii = 402 AND id_ral = 305;
UPDATE stk_stocks.stock SET reserve = reserve + 30 WHERE id_stock = 13 AND id_ii = 402 AND id_ral = 305;
UPDATE stk_stocks.stock SET count = count - 30, reserve = reserve - 30 WHERE id_stock = 13 AND id_ii = 402 AND id_ral = 305;
SELECT pg_temp.stamp_moves((date_trunc('month', current_date) - interval '1 month')::date + 18 + time '10:30');
UPDATE stk_stocks.stock SET reserve = reserve + 150 WHERE id_stock = 13 AND id_ii = 401 AND id_ral = 304;
UPDATE stk_stocks.stock SET count = count - 100, reserve = reserve - 100 WHERE id_stock = 13 AND id_ii = 401 AND id_ral = 304;
SELECT pg_temp.stamp_moves(current_date - 2 + time '09:40');

SELECT pg_temp.sync_ids();
