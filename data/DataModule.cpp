/*
 * Builds the application's shared data module. The constructor gives each shared dataset its query
 * text, object name and the module as parent, then starts opening the database from the start-up
 * connection string on a worker thread. reconnectInBackground and reconnect keep the connection
 * string as given and pass its ODBC translation to the connection; the blocking reconnect also
 * starts the background reader on it. Free helpers vet a stored decimal separator and normalize
 * decimal text, using the point while no separator is known.
 */
#include "data/DataModule.h"

#include <QDebug>

#include "data/BackgroundLoad.h"
#include "data/ConnectionStrings.h"

// Read by the one-argument NormalizeDecimal below, which treats a null pointer the same as an
// unknown separator.
TDataModule6* DataModule6 = nullptr;

// Written in the data-source form; connstr::toOdbc rewrites it into the DSN/UID/PWD form before
// any connection sees it.
const QString TDataModule6::initialConnectionString = QStringLiteral(
    "Provider=MSDASQL.1;Password=plumvex;Persist Security Info=True;User ID=sys;"
    "Data Source=orvel_erp_dev");

namespace {

// The texts are kept exactly as the windows and their callers expect them: field names, joins
// and the order of columns are relied on by the grids.
const QString workers = QStringLiteral(
    R"sql(SELECT person.s_caption, s_second_name, s_first_name, s_third_name, b_employee, person.id, staff.s_caption s_staffpos, staff.id staff_id, dep.s_caption s_department, dep.id dep_id , roles.s_caption s_role, roles.id role_id FROM hrms_staffpos.staffpos staff, cmn_contractor.person person, cmn_department.department dep, adm_role.roles roles where person.b_employee = true and staff.id=person.id_staffpos and dep.id=person.id_department and roles.id = person.id_role order by s_caption)sql");

// Inner join on id_parent, so a department whose parent has no row in the view is not listed. The
// trailing ';' is part of the text.
const QString department = QStringLiteral(
    R"sql(select d.*, d1.s_caption s_parent from cmn_department.department d, cmn_department.v_department d1 where d.id_parent = d1.id order by s_caption;)sql");

// Positions whose id_department matches no department are not listed; s_dep carries the
// department's caption.
const QString staffpos = QStringLiteral(
    R"sql(SELECT s.*, d.s_caption s_dep FROM hrms_staffpos.staffpos s, cmn_department.department d where d.id=s.id_department order by s.s_caption)sql");

// yesno shows b_active as '+' or '-' for the grid.
const QString role = QStringLiteral(
    R"sql(select *, case when b_active then '+' else '-' end as yesno from adm_role.roles order by s_caption)sql");

// Also published as TDataModule6::jurPersonSql, so other code uses the same text as the shared
// dataset.
const QString jur_person =
    QStringLiteral(R"sql(select jp.* from cmn_contractor.jur_person jp order by jp.s_caption)sql");

// An inner join on id_department, so nomenclature without a matching department is left out.
const QString nomenclature = QStringLiteral(
    R"sql(select n.*, d.s_caption s_department from cmn_inventory_items.nomenclature n, cmn_department.department d where d.id=n.id_department order by s_caption)sql");

// Left joins keep items that lack a type, nomenclature, measure or route. pt2 is joined without
// grouping, so an item with several routes appears once per route, while tp_cnt counts its routes.
// Item 0 is excluded.
const QString inventory_items = QStringLiteral(
    R"sql(select ii.*, (CASE ii.ral WHEN true THEN '+' END) as s_ral, it.s_caption as s_type, n.s_caption as s_nom,  m.s_identification, (select count(pt.id) from  mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) as tp_cnt,pt2.id_gds, ii2.marka as s_caption_gds from cmn_inventory_items.inventory_items ii left join cmn_inventory_items.ii_type it on ii.id_type = it.id left join cmn_inventory_items.nomenclature n on ii.id_nom = n.id left join  cmn_msm.msm m on m.id = ii.id_msm left join mnf_proc_tech.proc_tech pt2 on ii.id=pt2.id_inventory_items left join cmn_inventory_items.inventory_items ii2 on ii2.id=pt2.id_gds where ii.id<>0 order by ii.marka)sql");

const QString operation_type =
    QStringLiteral(R"sql(select * from mnf_operation.operation_type order by s_caption)sql");

// :id_proc_tech must have a value before the dataset opens; rows follow the operations' orderby
// column.
const QString operation = QStringLiteral(
    R"sql(select distinct o.*, ot.s_caption s_type, ii.marka, os.s_caption s_state from mnf_operation.operation o, mnf_operation.operation_type ot, cmn_inventory_items.inventory_items ii, mnf_operation.operation_state os where ii.id=o.id_inventory_items and ot.id = o.id_type and o.id_proc_tech = :id_proc_tech and os.id = o.id_state order by orderby)sql");

// The left join gives a null sum for a route without operations, and the CASE turns it into 0.
// Grouping by pt.id lets the route's other columns be selected.
const QString proc_tech = QStringLiteral(
    R"sql(select (case when sum(o.price) is null then 0 else sum(o.price) end) as full_price, pt.id, pt.s_caption, ii.marka as s_ii, pt.id_inventory_items, pt.id_gds, ii2.marka s_gds from mnf_proc_tech.proc_tech pt left outer join mnf_operation.operation o on pt.id = o.id_proc_tech left join cmn_inventory_items.inventory_items ii on  ii.id = pt.id_inventory_items left join cmn_inventory_items.inventory_items ii2 on  ii2.id = pt.id_gds group by pt.id, ii.marka, ii2.marka order by s_ii)sql");

// balance is count minus reserve; only departments of type 1 or 2 are listed.
const QString stock = QStringLiteral(
    R"sql(select s.*, (s.count-s.reserve) as balance, ii.marka as ii_caption, d.s_caption d_caption from stk_stocks.stock s, cmn_inventory_items.inventory_items ii, cmn_department.department d where s.id_ii = ii.id and s.id_stock =d.id and (d."type" =2 or d."type" =1))sql");

// An order into a finished-goods or blanks warehouse is a receipt from production: its
// id_jur_pers is the handing-over department, as the finished-goods journal reads it, not a
// contractor. Only raw-materials warehouses receive from suppliers.
const QString stock_in = QStringLiteral(
    R"sql(select si.*, case when d."type" in (0, 1) then pd.s_caption else jp.s_full_caption end as jp_caption, d.s_caption as dep_caption, (select count(si2.id) from stk_stocks.spec_in si2 where si2.accept = false and si.id=si2.id_stock_in) as cnt_accept from stk_stocks.stock_in si join cmn_department.department d on si.id_department = d.id left join cmn_contractor.jur_person jp on jp.id = si.id_jur_pers left join cmn_department.department pd on pd.id = si.id_jur_pers where d."type" <>0 order by si.date_in desc, si.id)sql");

// Lists head documents only (id_app_doc = 0), newest first. States 0 and 1 get captions; any other
// state shows an empty caption.
const QString app_doc = QStringLiteral(
    R"sql(SELECT ad.*, jp.s_full_caption s_jp_caption, p.s_caption s_person_caption, jp.id as id_jp, case when ad.state=0 then 'Оформление' when ad.state=1 then 'Отгружено' else '' end as s_state FROM mnf_app.app_doc ad, cmn_contractor.jur_person jp, cmn_contractor.person p where ad.id_jur_person = jp.id and ad.id_person = p.id and ad.id_app_doc =0 order by d_date DESC)sql");

// The free stock of a line's blank and colour (stk_gds, stk_ral) counts each stock row once.
const QString app_spec = QStringLiteral(
    R"sql(SELECT distinct as1.id, case when ad1.id isnull then '' else 'В работе' end as id_ad, case when ps.id isnull then '' else 'В закупке' end as id_ps, as1.cnt-as1.done as cnt_done, as1.cnt, as1.done, as1.id_ii, as1.price, ii.marka ii_s_caption, m.s_identification as msm_s_caption, as1.id_app_doc, ii.ral_cons, as1.job_price, as1.gds_price, as1.cost_price, (ii.ral_cons*as1.cnt)::t_money as ral_need, ii2.marka as ral_s_caption, (ii.massa*as1.cnt)::t_money as gds_need, ii1.marka as gds_s_caption, ii1.id as id_gds, ii1.id_type as id_type_gds, case when ad.id_app_doc=0 then NULL else ad.id_app_doc end  as ad_id_app_doc, ad.d_mnf, ad.d_out, ad.id_jur_person, ad.id_person,ad.id_app_spec, (select COALESCE(sum(s.count-s.reserve),0) as stk_gds from stk_stocks.stock s where s.id_ii in (select pt.id_gds from mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id)), (select coalesce(sum(s.count-s.reserve),0) as stk_ral from stk_stocks.stock s where s.id_ii = as1.id_ral), case when as1.accept then 'Да' else 'Нет' end as yesno,as1.accept, (ii.massa)::t_money as massa_1gds, as1.id_ral, case when as1.accept_stock=2 then 'Да' else 'Нет' end as yesno_stk,as1.accept_stock, as1.state, case when as1.state=0 then 'Оформление' when as1.state=1 then 'Склад' when as1.state=2 then 'Пр-во' when as1.state=3 then 'Готово' when as1.state=4 then 'Отгрузка' when as1.state=5 then 'Отгружено' else '' end as s_state FROM cmn_inventory_items.inventory_items ii, cmn_msm.msm m, cmn_inventory_items.inventory_items ii1, mnf_proc_tech.proc_tech pt left join mnf_app.app_spec as1 on as1.id_ii = :ii_id2 left join mnf_app.app_doc ad on ad.id = as1.id_app_doc left join cmn_inventory_items.inventory_items ii2 on ii2.id = as1.id_ral left join mnf_app.app_doc ad1 on ad1.id_app_spec = as1.id left join stk_purchase.purchase_spec ps on ps.id_app_spec = as1.id where m.id = ii.id_msm and pt.id_inventory_items = ii.id and ii.id = :ii_id1 and ii1.id=pt.id_gds order by as1.accept, as1.id_app_doc, as1.id)sql");

// Unaccepted lines sort first because false orders before true; yesno shows accept as a word for
// the grid.
const QString spec_out = QStringLiteral(
    R"sql(SELECT ii.marka, ii.id as ii_id, ii.id_nom, d.s_caption , id_stock_out, id_stock, cnt_gds, d_datetime, so.accept, so.id, so.id_app_doc, m.s_identification as msm_caption, as2.id_ral, case when so.accept then 'Да' else 'Нет' end as yesno, id_app_spec, ii.ral_cons, so.price, so.price*so.cnt_gds::t_money as all_price_gds FROM stk_stocks.spec_out so, cmn_inventory_items.inventory_items ii, cmn_msm.msm m, cmn_department.department d, mnf_app.app_spec as2 where ii.id = so.id_gds and ii.id_msm = m.id and d.id = so.id_stock and as2.id=id_app_spec order by so.accept, id_app_spec, ii.marka)sql");

// The same text for every shift; %1 is the shift (4 = overtime).
const QString smenaTemplate = QStringLiteral(
    R"sql(select smena.id, smena.data, smena.smena, smena.i_id, smena.o_id, smena.w_id, smena.cena,person.s_caption fio, ii1.marka, ot.s_caption vid_oper, (SELECT (CASE id_state WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END)) as nmn, o.id, smena.kol_vo, smena.brak, round((kol_vo::numeric-brak::numeric)*smena.cena::numeric, 2) as summa, smena.prize,time, smena.ok, date(vvod) as vvod, smena.id_doc, smena.id_doc_item, smena.f_gds_qty_use, smena.id_gds_use, smena.id_cons_use, ii.marka as s_caption_color from cmn_contractor.person person,cmn_inventory_items.inventory_items ii1, mnf_operation.operation o,accounts_dep.smena, mnf_operation.operation_type ot, mnf_app.app_spec as2, cmn_inventory_items.inventory_items ii where smena.i_id=ii1.id and smena.o_id=o.id and ii.id = as2.id_ral and as2.id_ii = ii1.id and as2.id=smena.id_doc_item and o.id_type=ot.id and smena.smena=%1 and smena.data=:data and ok!=:OK and smena.w_id= person.id order by  ii1.marka, fio,ot.s_caption, o.id)sql");

// The same text for every shift; %1 is the shift.
const QString hTabelTemplate = QStringLiteral(
    R"sql(select person.s_caption fio, h_tabel.*,(d1+d2+d3+d4+d5+d6+d7+d8+d9+d10+d11 +d12+d13+d14+d15+d16+d17+d18+d19+d20+d21+d22+d23+d24+d25 +d26+d27+d28+d29+d30+d31) as summ from accounts_dep.h_tabel, cmn_contractor.person where h_tabel.w_id=person.s_code::integer and h_tabel.smena=%1 and month=:mnth and year=:yea order by fio)sql");

}  // namespace

// The :: reaches the namespace-scope text, since the member dataset of the same name would be
// found first in class scope.
const QString TDataModule6::jurPersonSql = ::jur_person;

// The table lists every shared dataset once, and the loop below applies the same three settings to
// each, so adding a dataset needs only a new row.
TDataModule6::TDataModule6(QObject* parent) : QObject(parent) {
    // Each shared dataset with the name the windows know it by (also what findChild and
    // diagnostics go by) and its text.
    struct Shared {
        Dataset* dataset;
        const char* name;
        // Stored as a value, so each row owns its text, including one built by arg from a
        // template.
        QString sql;
    };
    // The Smena and H_Tabel rows come from one template each, with %1 replaced by the shift number
    // passed to arg.
    const Shared shared[] = {
        {&ver, "ver", QStringLiteral("select * from ver")},
        {&workers, "workers", ::workers},
        {&department, "department", ::department},
        {&staffpos, "staffpos", ::staffpos},
        {&role, "role", ::role},
        {&jur_person, "jur_person", ::jur_person},
        {&nomenclature, "nomenclature", ::nomenclature},
        {&inventory_items, "inventory_items", ::inventory_items},
        {&msm, "msm", QStringLiteral("select * from cmn_msm.msm")},
        {&operation_type, "operation_type", ::operation_type},
        {&operation, "operation", ::operation},
        {&proc_tech, "proc_tech", ::proc_tech},
        {&stock, "stock", ::stock},
        {&stock_in, "stock_in", ::stock_in},
        {&app_doc, "app_doc", ::app_doc},
        {&app_spec, "app_spec", ::app_spec},
        {&spec_out, "spec_out", ::spec_out},
        {&Smena1, "Smena1", smenaTemplate.arg(1)},
        {&Smena2, "Smena2", smenaTemplate.arg(2)},
        {&Smena3, "Smena3", smenaTemplate.arg(3)},
        {&Smena4, "Smena4", smenaTemplate.arg(4)},
        {&H_Tabel_1, "H_Tabel_1", hTabelTemplate.arg(1)},
        {&H_Tabel_2, "H_Tabel_2", hTabelTemplate.arg(2)},
        {&H_Tabel_3, "H_Tabel_3", hTabelTemplate.arg(3)},
    };
    // The text is set first and the name after it; parenting to the module makes every dataset
    // reachable by name through findChild on the module.
    for (const Shared& s : shared) {
        s.dataset->setSql(s.sql);
        s.dataset->setObjectName(QLatin1String(s.name));
        s.dataset->setParent(this);
    }
    // Control gets a name and parent but no query text here.
    Control.setObjectName(QStringLiteral("Control"));
    Control.setParent(this);
    // Kept for the windows that switch it on; not active by default.
    app_spec.setFilter(QStringLiteral("cnt_done>0"));

    // Opened on a worker thread while the windows are being built; the login window finds out
    // whether it opened, and reopens it and tells the user when it did not.
    reconnectInBackground(initialConnectionString);
}

// m_connectionString keeps the text as passed, in whichever form it came, while the connection
// receives connstr::toOdbc's translation. The open runs on a worker thread, so this returns before
// the link is up.
void TDataModule6::reconnectInBackground(const QString& connectionString) {
    m_connectionString = connectionString;
    ADO_DB.openInBackground(connstr::toOdbc(connectionString));
}

// The current link is closed before the blocking open. If the open throws, the new string is
// already kept and the reader line is not reached.
void TDataModule6::reconnect(const QString& connectionString) {
    ADO_DB.close();
    m_connectionString = connectionString;
    ADO_DB.open(connstr::toOdbc(connectionString));
    // The reader of long lists logs in beside it now, so the first long list need not wait.
    BackgroundReader::of(ADO_DB);
}

// Only "." or "," is accepted as stored. Any other value, empty included, is logged and the
// current separator kept: stored ";" with current "," returns ",".
QString acceptedDecimalSeparator(const QString& stored, const QString& current) {
    if (stored == QLatin1String(".") || stored == QLatin1String(",")) return stored;
    qWarning().noquote()
        << QStringLiteral("ver.delim «%1» is neither \".\" nor \",\"; the separator stays «%2»")
               .arg(stored, current);
    return current;
}

QString NormalizeDecimal(const QString& text) {
    // Before the first version check the separator is not known yet; dropping the separator
    // would turn 12,5 into 125, so the point stands in.
    const QString delim = DataModule6 ? DataModule6->delim : QString();
    // The point is used both when no module exists yet and when its delim is still empty.
    return NormalizeDecimal(text, delim.isEmpty() ? QStringLiteral(".") : delim);
}
