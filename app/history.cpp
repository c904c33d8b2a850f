/*
 * Shows the change log for the chosen records in a read-only list. The constructor gives dataset
 * m_changes the query with named parameters and, through choose with empty tables, parameters that
 * select no record. showRow and showDocument both go through open, which sets the real parameters,
 * opens the list and shows the window modally. When the window closes, or anything in open throws,
 * the list is closed and the empty parameters are put back, so between openings the dataset holds
 * no rows.
 */
#include "app/history.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

#include "data/DataModule.h"
#include "ui/DbGrid.h"

namespace {

// One row per field of every change of the document's row and of its lines' rows. A line is
// known by the parent field its inserts, deletes and moves recorded, so lines deleted since
// show too. The titles come as one jsonb text: {"table": {"column": "title"}}. Numbers show
// without the zeros their column's scale pads them with (90, not 90.0000).
const QString changesSql = QStringLiteral(
    "select h.id, h.changed_at::timestamp(0) as changed_at, h.login, "
    "case h.action when 'INSERT' then 'Добавление' when 'UPDATE' then 'Изменение' "
    "when 'DELETE' then 'Удаление' else h.action end as action, "
    "case when h.schema_name = :schema and h.table_name = :table then :doc_caption "
    "else :line_caption end || ' ' || h.row_key as record, "
    "coalesce(cast(:titles as jsonb) -> (h.schema_name || '.' || h.table_name) ->> f.field, "
    "f.field) as field, "
    "case when jsonb_typeof(h.old_values -> f.field) = 'number' then "
    "trim_scale((h.old_values ->> f.field)::numeric)::text else h.old_values ->> f.field end "
    "as old_value, "
    "case when jsonb_typeof(h.new_values -> f.field) = 'number' then "
    "trim_scale((h.new_values ->> f.field)::numeric)::text else h.new_values ->> f.field end "
    "as new_value "
    "from adm_history.change_log h "
    "cross join lateral jsonb_object_keys(coalesce(h.old_values, '{}') || "
    "coalesce(h.new_values, '{}')) as f(field) "
    "where (h.schema_name = :schema and h.table_name = :table and h.row_key = :key) "
    "or (h.schema_name = :line_schema and h.table_name = :line_table and h.row_key in "
    "(select l.row_key from adm_history.change_log l where l.schema_name = :line_schema and "
    "l.table_name = :line_table and (l.new_values ->> :parent = :key or "
    "l.old_values ->> :parent = :key))) "
    "order by h.id desc, field");

// Splits "schema.table" at the first dot: "adm.items" gives "adm" and "items". A name with no dot
// gives the whole name as the schema and an empty table, and an empty name gives two empty
// strings.
QString schemaOf(const QString& table) { return table.section(QLatin1Char('.'), 0, 0); }
QString nameOf(const QString& table) { return table.section(QLatin1Char('.'), 1); }

// A table with an empty name is left out. For a single row this gives {"schema.table": {...}} with
// no lines entry, and with neither table the result is "{}". The keys are the full "schema.table"
// so they match the query's schema_name || '.' || table_name lookup. If both tables have the same
// name, the lines' titles replace the document's.
QString titlesJson(const TForm81::Table& document, const TForm81::Table& lines) {
    QJsonObject all;
    for (const TForm81::Table* t : {&document, &lines}) {
        if (t->name.isEmpty()) continue;
        QJsonObject titles;
        for (auto it = t->titles.cbegin(); it != t->titles.cend(); ++it)
            titles.insert(it.key(), it.value());
        all.insert(t->name, titles);
    }
    // Compact output keeps the JSON on one line for the titles parameter.
    return QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact));
}

}  // namespace

TForm81::TForm81(QWidget* parent)
    : ListForm(DataModule6->ADO_DB, parent), m_changes(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("История изменений"));
    m_changes.setObjectName(QStringLiteral("change_log"));
    m_changes.setSql(changesSql);
    // Opened on its own the list is empty: no record is chosen.
    choose({}, {}, {}, {});

    grid()->setColumns({{QStringLiteral("changed_at"), QStringLiteral("Когда")},
                        {QStringLiteral("login"), QStringLiteral("Кто")},
                        {QStringLiteral("action"), QStringLiteral("Действие")},
                        {QStringLiteral("record"), QStringLiteral("Запись")},
                        {QStringLiteral("field"), QStringLiteral("Поле")},
                        {QStringLiteral("old_value"), QStringLiteral("Было"), 200},
                        {QStringLiteral("new_value"), QStringLiteral("Стало"), 200}});
    grid()->setMinimumSize(900, 420);
    // The grid's columns name the query's result columns, so old_value and new_value show the
    // numbers with their padding zeros trimmed.
    setListDataset(&m_changes);
    // Nothing here is added, changed or deleted by hand.
    for (QPushButton* b : {addButton(), editButton(), deleteButton()}) b->hide();
    buildLayout();

    installSearch(
        [](const QString& t) {
            // The typed text is tested against five result columns of the query. Typing "ab" gives
            // "field like '%ab%' or login like '%ab%' or old_value like '%ab%' or new_value like
            // '%ab%' or record like '%ab%'".
            const QString like = QStringLiteral(" like '%") + t + QStringLiteral("%'");
            return QStringLiteral("field") + like + QStringLiteral(" or login") + like +
                   QStringLiteral(" or old_value") + like + QStringLiteral(" or new_value") + like +
                   QStringLiteral(" or record") + like;
        },
        behaviours::SearchKeys::ArrowsOnly);
    QMap<QString, behaviours::TitleSort> sortable;
    // Every column can be sorted by its title. changed_at, for example, gets "changed_at DESC" and
    // "changed_at ASC".
    for (const GridColumn& c : grid()->columns())
        sortable.insert(c.field,
                        {c.field + QStringLiteral(" DESC"), c.field + QStringLiteral(" ASC")});
    behaviours::installTitleSort(grid(), sortable);
    setupWindow(true);
}

QMap<QString, QString> TForm81::titlesOf(const QList<GridColumn>& columns) {
    QMap<QString, QString> titles;
    for (const GridColumn& c : columns)
        if (!c.title.isEmpty()) titles.insert(c.field.toLower(), c.title);
    return titles;
}

void TForm81::showRow(const Table& table, const QString& key) { open(table, key, {}, {}); }

void TForm81::showDocument(const Table& document, const QString& key, const Table& lines,
                           const QString& parentField) {
    open(document, key, lines, parentField);
}

void TForm81::open(const Table& document, const QString& key, const Table& lines,
                   const QString& parentField) {
    // This runs on every exit from open, after the window closes or when an exception is thrown,
    // so a later opening never starts from the previous record's rows or parameters.
    const auto release = qScopeGuard([this] {
        m_changes.close();
        choose({}, {}, {}, {});
    });
    // The dataset is closed before its parameters change, so the open below runs the query with
    // the new ones.
    m_changes.close();
    choose(document, key, lines, parentField);
    // Clears the filter and sort left over from a search or title sort during the previous
    // opening.
    m_changes.setFilter(QString());
    m_changes.setSort(QString());
    m_changes.open();
    if (searchEdit()) searchEdit()->clear();
    // Blocks until the user closes the window, and only then does the guard above run.
    showModal();
}

// Every parameter the query uses is set on each call. An empty Table and key therefore replace all
// of the previous record's values.
void TForm81::choose(const Table& document, const QString& key, const Table& lines,
                     const QString& parentField) {
    m_changes.setParam(QStringLiteral("schema"), schemaOf(document.name));
    m_changes.setParam(QStringLiteral("table"), nameOf(document.name));
    m_changes.setParam(QStringLiteral("key"), key);
    m_changes.setParam(QStringLiteral("doc_caption"), document.recordCaption);
    m_changes.setParam(QStringLiteral("line_schema"), schemaOf(lines.name));
    m_changes.setParam(QStringLiteral("line_table"), nameOf(lines.name));
    m_changes.setParam(QStringLiteral("line_caption"), lines.recordCaption);
    m_changes.setParam(QStringLiteral("parent"), parentField);
    m_changes.setParam(QStringLiteral("titles"), titlesJson(document, lines));
}
