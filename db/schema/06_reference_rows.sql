-- Reference rows the client relies on but never creates.

INSERT INTO cmn_inventory_items.ii_type (id, s_caption) VALUES
    (0, 'МТР'),
    (1, 'Продукция'),
    (2, 'Заготовка'),
    (3, 'Краска');

-- The shop-floor lists show 0 as finished goods and everything else as blanks; the operation
-- editor offers the states below 2.
INSERT INTO mnf_operation.operation_state (id, s_caption) VALUES
    (0, 'Готовая продукция'),
    (1, 'Заготовки');

-- Finished goods are received in unit 4, so it must be the piece.
INSERT INTO cmn_msm.msm (id, s_caption, s_identification, s_code, n_round) VALUES
    (1, 'Килограмм', 'кг', '166', 3),
    (2, 'Метр', 'м', '006', 3),
    (3, 'Литр', 'л', '112', 3),
    (4, 'Штука', 'шт', '796', 0),
    (5, 'Квадратный метр', 'м2', '055', 3);
SELECT setval('cmn_msm.msm_id_seq', 5);

-- Kinds of time-paid work, named here so that the work-kind view shows them by name.
INSERT INTO mnf_operation.operation_type (id, s_caption, s_description) VALUES
    (7777, 'Хозяйственные работы', 'Повременная оплата хозяйственных работ'),
    (7778, 'Средняя сдельная', 'Оплата по среднему сдельному заработку');

-- The customer whose goods stay in our warehouse on safe keeping: shipping to it only releases
-- the reserve. The client knows it by this id, so no other contractor may have it (see
-- cmn_contractor.keep_safe_keeping_id in 07_functions.sql).
INSERT INTO cmn_contractor.jur_person (id, s_caption, s_full_caption, s_inn, s_ogrn) VALUES
    (7777, 'Ответственное хранение', 'Ответственное хранение (без списания со склада)', '', '');

-- Placeholders for "none". Their captions are empty so that a list column of a record without
-- a parent, department, kind or colour stays blank; choosing the empty entry in a lookup is the
-- same as choosing nothing. The department placeholder has no parent and no kind, so neither
-- the department list nor any warehouse list shows it; the kind placeholder has no
-- department, so the list of kinds does not show it.
INSERT INTO cmn_department.department (id, s_caption, s_description, id_parent, type, s_type)
    VALUES (0, '', NULL, NULL, NULL, NULL);
INSERT INTO cmn_inventory_items.nomenclature (id, s_caption, id_department)
    VALUES (0, '', NULL);
-- Item 0 is "no colour" on request lines, stock rows and shipment lines; it has no type, so
-- no item picker that filters on the type offers it.
INSERT INTO cmn_inventory_items.inventory_items (id, marka, id_type, id_nom, id_msm, ral)
    VALUES (0, '', NULL, NULL, NULL, false);
