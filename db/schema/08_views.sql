-- Views the client reads as if they were tables.

-- Departments that can be chosen as a parent, plus the row 0 that stands for "no parent": the
-- department list joins every department to this view, so a department without a parent is
-- listed only because row 0 is here.
CREATE VIEW cmn_department.v_department AS
SELECT d.id, d.s_caption
  FROM cmn_department.department d
 WHERE d.id <> 0
UNION ALL
SELECT 0, ''::varchar(254);

-- One row per request line with the names the current-production window shows. sum_all is the
-- ordered quantity and cnt_done what is still to make at the line's current step; gds_need and
-- ral_need are the blank and paint needs of the whole line (per piece times ordered quantity,
-- as the reserve window computes them); stk_gds and stk_ral are the free stock (count -
-- reserve) of the line's blank and colour over all warehouses.
CREATE VIEW mnf_app.v_app_spec AS
SELECT as1.id,
       as1.id_app_doc,
       as1.id_ii,
       as1.id_ral,
       as1.id_gds,
       ii.marka AS ii_s_caption,
       m.s_identification AS msm_s_caption,
       gds.marka AS gds_s_caption,
       ral.marka AS ral_s_caption,
       as1.cnt AS sum_all,
       as1.done,
       as1.cnt - as1.done AS cnt_done,
       as1.state,
       as1.accept,
       as1.accept_stock,
       as1.price,
       (ii.massa * as1.cnt)::t_money AS gds_need,
       (ii.ral_cons * as1.cnt)::t_money AS ral_need,
       coalesce((SELECT sum(s.count - s.reserve)
                   FROM stk_stocks.stock s
                  WHERE s.id_ii = as1.id_gds), 0) AS stk_gds,
       coalesce((SELECT sum(s.count - s.reserve)
                   FROM stk_stocks.stock s
                  WHERE s.id_ii = as1.id_ral AND as1.id_ral <> 0), 0) AS stk_ral
  FROM mnf_app.app_spec as1
  JOIN cmn_inventory_items.inventory_items ii ON ii.id = as1.id_ii
  LEFT JOIN cmn_msm.msm m ON m.id = ii.id_msm
  LEFT JOIN cmn_inventory_items.inventory_items gds ON gds.id = as1.id_gds
  LEFT JOIN cmn_inventory_items.inventory_items ral ON ral.id = as1.id_ral;

-- Production documents for the request report: the production requests themselves, numbered
-- by their id.
CREATE VIEW mnf_doc.doc AS
SELECT ad.id,
       ad.id::varchar(254) AS s_number,
       ad.d_date
  FROM mnf_app.app_doc ad;

-- The output and pay reports still read the shop's older tables of items, operations and kinds
-- of work. They are views over the current tables, so the reports show exactly what the
-- windows enter. Their column sets must not grow: the report queries name some columns
-- without a table and rely on only one of their tables having them.

-- nom: the kind of nomenclature the item belongs to (empty for an item without a kind).
CREATE VIEW accounts_dep.inventory_items AS
SELECT ii.id,
       nullif(n.s_caption, '')::varchar(254) AS nom,
       ii.marka,
       ii.massa
  FROM cmn_inventory_items.inventory_items ii
  LEFT JOIN cmn_inventory_items.nomenclature n ON n.id = ii.id_nom
 WHERE ii.id <> 0;

-- vid: the kind of work (operation type); naimen: 0 the operation yields finished goods,
-- 1 blanks.
CREATE VIEW accounts_dep.oper AS
SELECT o.id,
       o.id_type AS vid,
       (CASE WHEN o.id_state = 0 THEN 0 ELSE 1 END)::smallint AS naimen
  FROM mnf_operation.operation o;

CREATE VIEW accounts_dep.vid_oper AS
SELECT ot.id,
       ot.s_caption AS vid
  FROM mnf_operation.operation_type ot;
