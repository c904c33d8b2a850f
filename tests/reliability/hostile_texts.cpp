// Texts that break statements built carelessly, typed into the windows' boxes:
//   search boxes: the search box of every list window, found among the windows themselves,
//     must filter by each text without an error and show the whole list again when cleared;
//   editors' text boxes: each text box of the edit windows in the table below gets each text
//     in a new record; the record must hold the text exactly (read back from the database) and
//     the list must show it so, or the save must be refused with a message and write nothing.
//     A NUL character must always be refused. Text boxes of an edit window the table does not
//     know are named on stderr, so a new window does not go untested unnoticed.
//   editors' number boxes: each also gets hostile numbers (below zero, 400 digits, "1e308",
//     "inf"); the save must be refused with a message and write nothing, unless the box itself
//     kept the number out or the number fits its column and the box's sign.
//
// Prints "hostile_texts: S of T" (boxes × texts) and "hostile_numbers: S of T" (number boxes ×
// numbers) on stdout and a line per failure on stderr.
// Needs the test server's environment (ORVEL_TEST_PGPORT, ORVEL_TEST_TEMPLATE): see
// hostile_texts.sh.

#include <QApplication>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/forms.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "data/Decimal.h"
#include "data/Params.h"
#include "production/current_production.h"
#include "production/demand.h"
#include "production/request_line.h"
#include "production/requests.h"
#include "production/reserve.h"
#include "purchasing/purchase_lines.h"
#include "purchasing/purchase_requests.h"
#include "reference/contractors.h"
#include "reference/departments.h"
#include "reference/items.h"
#include "reference/nomenclature.h"
#include "reference/operation_editor.h"
#include "reference/operations.h"
#include "reference/persons.h"
#include "reference/positions.h"
#include "reference/processes.h"
#include "reference/roles.h"
#include "shipping/shipment_lines.h"
#include "shipping/shipment_requests.h"
#include "shopfloor/journal.h"
#include "shopfloor/reports.h"
#include "shopfloor/time_grids.h"
#include "shopfloor/time_sheet.h"
#include "shopfloor/work_record.h"
#include "ui/DbLookupCombo.h"
#include "ui/EditForm.h"
#include "ui/Guard.h"
#include "ui/KeyFilters.h"
#include "ui/ListForm.h"
#include "warehouse/finished_goods.h"
#include "warehouse/issue.h"
#include "warehouse/movements.h"
#include "warehouse/production_receipts.h"
#include "warehouse/raw_stock.h"
#include "warehouse/receipt_lines.h"
#include "warehouse/receipts.h"
#include "warehouse/transfer.h"

namespace {

struct Hostile {
    const char* name;
    QString text;
};

QList<Hostile> hostileTexts() {
    QString longText;
    const QString piece = QStringLiteral("Длинный текст 'с кавычками' \\ $$ 長い 🔩 ");
    while (longText.size() < 5000) longText += piece;
    longText = longText.trimmed();
    return {
        {"quotes", QStringLiteral("O'Brien \"Ёлка\" '' ' `x`")},
        {"backslashes", QStringLiteral("C:\\temp\\новый\\ \\' \\\\ \\n end\\")},
        {"dollars and markers", QStringLiteral("$$ $tag$ x $1 :name ? {fn now()} %_*[")},
        {"drop", QStringLiteral("x'); DROP TABLE cmn_contractor.person; --")},
        {"long", longText},
        {"mixed scripts",
         QStringLiteral("Сварка Welding 焊接 🔧👷‍♀️ Ωμέγα ﷺ")},
        {"NUL", QStringLiteral("abc") + QChar(0) + QStringLiteral("def")},
    };
}

bool isNul(const Hostile& h) { return h.text.contains(QChar(0)); }

// Numbers a column cannot hold, or a sign the box may not take.
QList<Hostile> hostileNumbers() {
    return {
        {"negative", QStringLiteral("-5")},
        {"400 digits", QString(400, u'9')},
        {"1e308", QStringLiteral("1e308")},
        {"inf", QStringLiteral("inf")},
    };
}

// A number box's text that was saved: a fault unless it is a number that fits the plant's
// numeric columns, and is not below zero where the box takes no minus.
QString numberSaved(const QString& typed, bool noMinus) {
    Decimal d;
    try {
        d = Decimal::typed(typed, QString());
    } catch (const InputError&) {
        return QStringLiteral("a number box saved «%1»").arg(typed.left(60));
    }
    if (d.integerDigits() > Params::MoneyDigits)
        return QStringLiteral("a number of %1 digits was saved").arg(d.integerDigits());
    if (noMinus && d.isNegative())
        return QStringLiteral("a box that takes no minus saved «%1»").arg(typed.left(60));
    return {};
}

// A box of an edit window and where its text goes: the column of the table the window inserts
// into, and the field of the list that shows it (empty: the list shows it otherwise). A box
// without a column holds a number: every one of the texts must be refused there.
struct Box {
    const char* name;
    const char* column;
    const char* listField;
};

// How to add a record through an edit window: the list window whose "Добавить" (or what `open`
// does there) opens it, the menu method that opens the list, the table written.
struct Recipe {
    const char* caption;
    std::function<FormBase*()> list;
    std::function<FormBase*()> editor;
    std::function<void()> openList;
    const char* table;
    QList<Box> boxes;
    // What the editor needs besides its boxes and first choices: the windows it opens itself
    // (registered in the driver) and the fields only they fill.
    std::function<void(QHash<const FormBase*, std::function<int(FormBase*)>>&)> helpers = {};
    std::function<void(FormBase*)> fill = {};
    std::function<void(FormBase*)> open = {};
};

// The fixture's helpers for the recipes.
struct WindowTestAccess : WindowTest {
    using WindowTest::acting;
    using WindowTest::click;
    using WindowTest::control;
    using WindowTest::doubleClickRow;
};

// The item list (3) as a picker: the item chosen by its key.
std::function<int(FormBase*)> pickItem(qint64 id) {
    return WindowTestAccess::acting([id] {
        DataModule6->inventory_items.locate(QStringLiteral("id"), id);
        WindowTestAccess::click(Form3, "Button2");
    });
}

QList<Recipe> recipes() {
    return {
        {"Должности (27)",
         [] { return Form26; },
         [] { return Form27; },
         [] { Form26->showFromMenu(); },
         "hrms_staffpos.staffpos",
         {{"Edit1", "s_caption", "s_caption"}, {"Edit2", "s_description", ""}}},
        {"Подразделения (31)",
         [] { return Form30; },
         [] { return Form31; },
         [] { Form30->showFromMenu(); },
         "cmn_department.department",
         {{"Edit1", "s_caption", "s_caption"}, {"Edit2", "s_description", ""}}},
        {"Роли (58)",
         [] { return Form35; },
         [] { return Form58; },
         [] { Form35->showFromMenu(); },
         "adm_role.roles",
         {{"Edit1", "s_name", ""}, {"Edit2", "s_caption", "s_caption"}}},
        {"Номенклатура (29)",
         [] { return Form28; },
         [] { return Form29; },
         [] { Form28->showFromMenu(); },
         "cmn_inventory_items.nomenclature",
         {{"Edit1", "s_caption", "s_caption"}}},
        {"Операции (9)",
         [] { return Form8; },
         [] { return Form9; },
         [] { Form8->showFromMenu(); },
         "mnf_operation.operation_type",
         {{"Edit1", "s_caption", "s_caption"}, {"Edit2", "s_description", ""}}},
        {"Сотрудники (2)",
         [] { return Form5; },
         [] { return Form2; },
         [] { Form5->showFromMenu(); },
         "cmn_contractor.person",
         {{"Edit1", "s_second_name", ""},
          {"Edit2", "s_first_name", ""},
          {"Edit3", "s_third_name", ""}}},
        {"Контрагенты (14)",
         [] { return Form34; },
         [] { return Form14; },
         [] { Form34->showFromMenu(); },
         "cmn_contractor.jur_person",
         {{"Edit1", "s_full_caption", ""},
          {"Edit2", "s_caption", "s_caption"},
          {"Edit3", "s_inn", ""},
          {"Edit4", "s_ogrn", ""}}},
        // The supplier comes from the contractor list; the document number is text.
        {"Приходный ордер (39)",
         [] { return Form37; },
         [] { return Form39; },
         [] { Form37->showJournal(); },
         "stk_stocks.stock_in",
         {{"Edit2", "id_accomp_doc", "id_accomp_doc"}},
         [](QHash<const FormBase*, std::function<int(FormBase*)>>& on) {
             on[Form34] = WindowTestAccess::acting([] {
                 DataModule6->jur_person.locate(QStringLiteral("id"), 4);
                 WindowTestAccess::click(Form34, "Button2");
             });
         },
         [](FormBase* w) {
             WindowTestAccess::click(w, "Button3");
             WindowTestAccess::control<DbLookupCombo>(w, "cb_department")->setKeyValue(10);
         }},
        // A new line of purchase request 4 for material 107, picked from the item list.
        {"Строка заявки на закупку (63)",
         [] { return Form62; },
         [] { return Form63; },
         [] { Form60->showFromMenu(); },
         "stk_purchase.purchase_spec",
         {{"Edit3", nullptr, ""}, {"Edit1", nullptr, ""}},
         [](QHash<const FormBase*, std::function<int(FormBase*)>>& on) {
             on[Form60] = WindowTestAccess::acting([] {
                 if (Form60->requests().locate(QStringLiteral("id"), 4))
                     WindowTestAccess::doubleClickRow(Form60, "DBGridEh1");
             });
             on[Form3] = pickItem(107);
         },
         [](FormBase* w) { WindowTestAccess::click(w, "Button5"); }},
        // The list shows only items with a process after a search, so a new item is not
        // looked for there.
        {"ТМЦ (7)",
         [] { return Form3; },
         [] { return Form7; },
         [] { Form3->showFromMenu(); },
         "cmn_inventory_items.inventory_items",
         {{"Edit1", "marka", ""},
          {"Edit2", nullptr, ""},
          {"Edit3", nullptr, ""},
          {"Edit4", nullptr, ""},
          {"Edit5", nullptr, ""},
          {"Edit6", nullptr, ""}}},
        // The editors below are reached inside other flows; their boxes hold numbers.
        // The painted bracket's stock row 18 moved to warehouse 14.
        {"Перемещение (73)",
         [] { return Form50; },
         [] { return Form73; },
         [] { Form50->showFromMenu(); },
         "stk_stocks.stk_move",
         {{"Edit1", nullptr, ""}},
         {},
         [](FormBase* w) {
             WindowTestAccess::control<DbLookupCombo>(w, "cb_stock")->setKeyValue(14);
         },
         [](FormBase* list) {
             WindowTestAccess::control<Dataset>(list, "stock")->locate(QStringLiteral("id"), 18);
             WindowTestAccess::click(list, "Button2");
         }},
        // A new line of the first receipt order: material 101, picked from the item list.
        {"Строка приходного ордера (40)",
         [] { return Form38; },
         [] { return Form40; },
         [] {
             Dataset& orders = DataModule6->stock_in;
             orders.open();
             Form38->showLinesOf(orders);
             orders.close();
         },
         "stk_stocks.spec_in",
         {{"Edit3", nullptr, ""}, {"Edit4", nullptr, ""}},
         [](QHash<const FormBase*, std::function<int(FormBase*)>>& on) {
             on[Form3] = pickItem(101);
         },
         [](FormBase* w) { WindowTestAccess::click(w, "Button5"); }},
        // A new line of production request 1: product 401 in colour 306.
        {"Строка заявки в производство (44)",
         [] { return Form42; },
         [] { return Form44; },
         [] {
             Dataset& requests = DataModule6->app_doc;
             requests.close();
             requests.open();
             if (requests.locate(QStringLiteral("id"), 1))
                 WindowTestAccess::doubleClickRow(Form41, "DBGridEh1");
             requests.close();
         },
         "mnf_app.app_spec",
         {{"Edit3", nullptr, ""}, {"Edit1", nullptr, ""}},
         [](QHash<const FormBase*, std::function<int(FormBase*)>>& on) {
             on[Form3] = pickItem(401);
         },
         [](FormBase* w) {
             WindowTestAccess::click(w, "Button5");
             WindowTestAccess::control<DbLookupCombo>(w, "LCB_ral")->setKeyValue(306);
         }},
        // The quantity of a new line of shipment request 2, product 403 from warehouse 13.
        {"Количество к отгрузке (71)",
         [] { return Form70; },
         [] { return Form71; },
         [] { Form67->showFromMenu(); },
         "stk_stocks.spec_out",
         {{"Edit1", nullptr, ""}},
         [](QHash<const FormBase*, std::function<int(FormBase*)>>& on) {
             on[Form67] = WindowTestAccess::acting([] {
                 if (WindowTestAccess::control<Dataset>(Form67, "stock_out")
                         ->locate(QStringLiteral("id"), 2))
                     WindowTestAccess::doubleClickRow(Form67, "DBGridEh1");
             });
             on[Form69] =
                 WindowTestAccess::acting([] { WindowTestAccess::click(Form69, "Button1"); });
         },
         [](FormBase* w) {
             WindowTestAccess::control<DbLookupCombo>(w, "cb_stock")->setKeyValue(13);
         },
         [](FormBase* list) {
             if (WindowTestAccess::control<Dataset>(list, "app_spec")
                     ->locate(QStringLiteral("id_ii"), 403))
                 WindowTestAccess::click(list, "Button1");
         }},
        // The issue of line 1 of product 401, from the reserve window.
        {"Отпуск в производство (72)",
         [] { return Form48; },
         [] { return Form72; },
         [] { Form48->showForProduct(401, 0); },
         "stk_stocks.spec_out",
         {{"Edit1", nullptr, ""}},
         {},
         [](FormBase* w) {
             WindowTestAccess::control<DbLookupCombo>(w, "cb_stock")->setKeyValue(12);
             WindowTestAccess::control<DbLookupCombo>(w, "cb_ral_stock")->setKeyValue(11);
         },
         [](FormBase*) {
             if (DataModule6->app_spec.locate(QStringLiteral("id"), 1)) Form48->Reserve(0);
         }},
        // A new operation of process 1, of the type "Сварка".
        {"Операция (10)",
         [] { return Form33; },
         [] { return Form10; },
         [] {
             Dataset& processes = DataModule6->proc_tech;
             processes.open();
             if (processes.locate(QStringLiteral("id"), 1)) Form33->showForProcess(processes);
             processes.close();
         },
         "mnf_operation.operation",
         {{"Edit1", nullptr, ""}, {"Edit3", nullptr, ""}},
         [](QHash<const FormBase*, std::function<int(FormBase*)>>& on) {
             on[Form8] = WindowTestAccess::acting([] {
                 DataModule6->operation_type.locate(QStringLiteral("s_caption"),
                                                    QStringLiteral("Сварка"));
                 WindowTestAccess::click(Form8, "Button2");
             });
         },
         [](FormBase* w) { WindowTestAccess::click(w, "Button4"); }},
    };
}

class Harness : public WindowTest {
public:
    int exec();

private:
    void createWindows();
    QList<ListForm*> listWindows() const;
    // One text in one search box; empty when it passed, otherwise what went wrong.
    QString search(ListForm* window, const Hostile& h);
    QString edit(const Recipe& recipe, const Box& box, const Hostile& h, bool number = false);
    QString scalar(const QString& sql) const { return m_db->scalar(sql); }

    QList<FormBase*> m_windows;
};

void Harness::createWindows() {
    installSeams();
    // Every window but the main one, so each new window's boxes are tried too.
    createRemainingForms();
}

QList<ListForm*> Harness::listWindows() const {
    QList<ListForm*> lists;
    // The lists that have a search box; a journal without one (60, say) has nothing to type into.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* list = qobject_cast<ListForm*>(w);
            list && !list->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly).isEmpty())
            lists << list;
    std::sort(lists.begin(), lists.end(), [](const ListForm* a, const ListForm* b) {
        return qstrcmp(a->metaObject()->className(), b->metaObject()->className()) < 0;
    });
    return lists;
}

// A window's button by its caption: the designators differ from window to window.
QPushButton* button(const QObject* window, const QString& caption,
                    const QString& otherCaption = QString()) {
    for (auto* b : window->findChildren<QPushButton*>())
        if (b->text() == caption || (!otherCaption.isEmpty() && b->text() == otherCaption))
            return b;
    qFatal("%s has no button %s", window->metaObject()->className(), qPrintable(caption));
}

QString Harness::search(ListForm* window, const Hostile& h) {
    // The list's own search box is its first box (whatever a window renamed it to).
    const auto direct = window->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
    QLineEdit* box = direct.value(0);
    Dataset* list = window->listDataset();
    if (!box || !list) return QStringLiteral("no search box or list");
    m_boxes.clear();
    bool opened = false;
    guarded([&] {
        if (!list->isOpen()) list->open();
        opened = true;
    });
    if (!opened || !list->isOpen())
        return QStringLiteral("the list did not open: ") + boxTexts().join(QStringLiteral(" | "));
    // The list as a cleared search leaves it (some lists then show less than when opened).
    box->setText(QStringLiteral("a"));
    box->clear();
    m_boxes.clear();
    const int all = list->recordCount();
    box->setText(h.text);
    QString failure;
    if (!m_boxes.isEmpty())
        failure = QStringLiteral("an error: ") + boxTexts().join(QStringLiteral(" | "));
    else if (!list->isOpen())
        failure = QStringLiteral("the list closed");
    else if (list->recordCount() > all)
        failure = QStringLiteral("more rows than the whole list");
    box->clear();
    if (failure.isEmpty() && (!list->isOpen() || list->recordCount() != all))
        failure = QStringLiteral("the cleared search did not show the whole list again");
    if (failure.isEmpty() && !m_boxes.isEmpty())
        failure = QStringLiteral("an error on clearing: ") + boxTexts().join(QStringLiteral(" | "));
    return failure;
}

// What a box cut off by its own length limit holds is what the user sees and saves.
QString Harness::edit(const Recipe& recipe, const Box& box, const Hostile& h, bool number) {
    m_boxes.clear();
    const QString table = QString::fromLatin1(recipe.table);
    const QString column = box.column ? QString::fromLatin1(box.column) : QString();
    // Demo rows carry keys of their own, above what the sequences give: the new row is the one
    // written last.
    const QString countSql = QStringLiteral("select count(*) from ") + table;
    const QString newestSql = QStringLiteral("select id from ") + table +
                              QStringLiteral(" order by xmin::text::bigint desc, id desc limit 1");
    const int countBefore = scalar(countSql).toInt();
    FormBase* list = recipe.list();
    FormBase* editor = recipe.editor();
    QString typed;
    QString shown;
    bool listed = false;
    bool noMinus = false;
    m_on.clear();
    m_on[list] = [&](FormBase* w) {
        if (recipe.open)
            recipe.open(w);
        else
            button(w, QStringLiteral("Добавить"))->click();
        if (!*box.listField || scalar(countSql).toInt() == countBefore)
            return int(QDialog::Rejected);
        Dataset* ds = static_cast<ListForm*>(w)->listDataset();
        if (ds && ds->isOpen() &&
            ds->locate(QStringLiteral("id"), scalar(newestSql).toLongLong())) {
            listed = true;
            shown = ds->field(QString::fromLatin1(box.listField)).asString();
        }
        return int(QDialog::Rejected);
    };
    if (recipe.helpers) recipe.helpers(m_on);
    m_on[editor] = [&](FormBase* w) {
        if (recipe.fill) recipe.fill(w);
        // The other boxes filled with something plain, each choice with its first entry.
        for (auto* combo : w->findChildren<DbLookupCombo*>())
            if (combo->isEnabled() && combo->currentIndex() < 0 && combo->count() > 0)
                combo->setCurrentIndex(0);
        for (auto* other : w->findChildren<QLineEdit*>())
            if (other->objectName() != QLatin1String(box.name) && other->isEnabled() &&
                !other->isReadOnly() && other->text().isEmpty())
                other->setText(QStringLiteral("1"));
        type(w, box.name, h.text);
        typed = text(w, box.name);
        noMinus = control<QLineEdit>(w, box.name)->property(kNoMinusProperty).toBool();
        w->setResult(QDialog::Rejected);
        button(w, QStringLiteral("Записать"))->click();
        if (w->result() != QDialog::Accepted)
            button(w, QStringLiteral("Отмена"), QStringLiteral("Выход"))->click();
        return w->result();
    };
    guarded([&] { recipe.openList(); });
    m_on.clear();

    const int written = scalar(countSql).toInt() - countBefore;
    if (written == 0) {
        if (m_boxes.isEmpty()) return QStringLiteral("not saved, and the user was not told");
        return {};
    }
    if (written > 1) return QStringLiteral("%1 records written").arg(written);
    // A box whose key filter let none of the text in (numbers, document numbers) saves as an
    // empty box does.
    if (typed.isEmpty()) return {};
    if (!box.column) {
        if (number) return numberSaved(typed, noMinus);
        return QStringLiteral("a number box took «%1»").arg(typed.left(60));
    }
    if (isNul(h)) return QStringLiteral("a text with NUL was saved without a word");
    if (!m_boxes.isEmpty())
        return QStringLiteral("saved, with a message: ") + boxTexts().join(QStringLiteral(" | "));
    const QString stored =
        scalar(QStringLiteral("select ") + column + QStringLiteral("::text from ") + table +
               QStringLiteral(" where id=") + scalar(newestSql));
    if (stored != typed.trimmed())
        return QStringLiteral("stored «%1» for «%2»").arg(stored.left(60), typed.left(60));
    if (!h.text.startsWith(typed)) return QStringLiteral("the box changed the text");
    if (*box.listField) {
        if (!listed) return QStringLiteral("the new record is not in the list");
        if (shown != stored)
            return QStringLiteral("the list shows «%1» for «%2»")
                .arg(shown.left(60), stored.left(60));
    }
    return {};
}

int Harness::exec() {
    createWindows();
    freshDatabase();
    driveByWindow();
    const QList<Hostile> texts = hostileTexts();
    int tried = 0, passed = 0;
    int numbersTried = 0, numbersPassed = 0;
    const auto count = [](int& tried, int& passed, const QString& where, const Hostile& h,
                          const QString& failure) {
        ++tried;
        if (failure.isEmpty())
            ++passed;
        else
            std::fprintf(stderr, "FAILED %s, %s: %s\n", qPrintable(where), h.name,
                         qPrintable(failure));
    };
    const auto report = [&](const QString& where, const Hostile& h, const QString& failure) {
        count(tried, passed, where, h, failure);
    };

    for (ListForm* window : listWindows()) {
        const QString where =
            QString::fromLatin1(window->metaObject()->className()) + QStringLiteral(" search box");
        for (const Hostile& h : texts) report(where, h, search(window, h));
        if (Dataset* list = window->listDataset()) {
            list->setFiltered(false);
            list->close();
        }
    }

    QSet<const FormBase*> covered;
    for (const Recipe& recipe : recipes()) {
        covered << recipe.editor();
        for (const Box& box : recipe.boxes) {
            const QString where = QStringLiteral("%1 %2").arg(QString::fromUtf8(recipe.caption),
                                                              QString::fromLatin1(box.name));
            for (const Hostile& h : texts) report(where, h, edit(recipe, box, h));
            if (!box.column)
                for (const Hostile& h : hostileNumbers())
                    count(numbersTried, numbersPassed, where, h, edit(recipe, box, h, true));
        }
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* editor = qobject_cast<EditForm*>(w);
        if (!editor || covered.contains(editor)) continue;
        QStringList boxes;
        for (auto* box : editor->findChildren<QLineEdit*>())
            if (!box->objectName().isEmpty() && !box->isReadOnly() &&
                !box->objectName().startsWith(QLatin1String("qt_")))  // inside date boxes
                boxes << box->objectName();
        if (!boxes.isEmpty())
            std::fprintf(stderr, "not covered: %s %s\n", editor->metaObject()->className(),
                         qPrintable(boxes.join(QLatin1Char(' '))));
    }
    dropDatabase();
    std::printf("hostile_texts: %d of %d\n", passed, tried);
    std::printf("hostile_numbers: %d of %d\n", numbersPassed, numbersTried);
    std::fflush(stdout);
    return passed == tried && numbersPassed == numbersTried ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    Harness harness;
    return harness.exec();
}
