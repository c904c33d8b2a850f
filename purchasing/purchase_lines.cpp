#include "purchasing/purchase_lines.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "app/forms.h"
#include "app/history.h"
#include "data/DataModule.h"
#include "data/FreshRow.h"
#include "plant/purchasing.h"
#include "plant/states.h"
#include "reference/items.h"
#include "ui/Buttons.h"
#include "ui/DbGrid.h"
#include "ui/DbText.h"
#include "ui/Display.h"
#include "ui/Guard.h"
#include "ui/ItemQuantityPrice.h"
#include "ui/KeyFilters.h"
#include "ui/ListBehaviours.h"
#include "ui/Messages.h"
#include "ui/PickerRow.h"
#include "ui/Refusal.h"

namespace {

odbc::Connection& db() { return DataModule6->ADO_DB; }

const QString linesSql = QStringLiteral(
    "SELECT ps.id, id_item as id_ii, ii.marka ii_s_caption, ii.id_msm, \n"
    "m.s_identification as msm_s_caption,  cnt, ps.cnt_need, id_purchase_doc, ps.state, "
    "ps.gds_price,\n"
    "case \n"
    "when ps.state=0 then 'Оформление' \n"
    "when ps.state=1 then 'Закупка' \n"
    "else 'На складе' end as s_state\n"
    "FROM stk_purchase.purchase_spec ps \n"
    "left join cmn_inventory_items.inventory_items ii on ps.id_gds = ii.id\n"
    "left join cmn_msm.msm m on m.id = ii.id_msm\n"
    "where ps.id_purchase_doc = :id_purchase_doc\n"
    "order by ii_s_caption, ps.id");

const QString linesDrawnUpSql = QStringLiteral(
    "select count(*) as cnt from stk_purchase.purchase_spec ps, stk_purchase.purchase_doc pd "
    "where ps.state =0 and ps.id_purchase_doc =:id_purchase_doc and pd.state =0 and "
    "pd.id=ps.id_purchase_doc");

// The item list while it picks the material of a purchase line: bought materials and paints,
// without the placeholder item.
const QString itemPickSql = QStringLiteral(
    "select ii.*, (CASE ii.ral WHEN true THEN 'Да' END) as s_ral, it.s_caption as s_type, "
    "n.s_caption as s_nom, s_identification, (select count(pt.id) from  mnf_proc_tech.proc_tech "
    "pt where pt.id_inventory_items = ii.id) as tp_cnt,pt2.id_gds, ii2.marka as s_caption_gds "
    "from cmn_inventory_items.inventory_items ii left join cmn_inventory_items.ii_type it on "
    "ii.id_type = it.id left join cmn_inventory_items.nomenclature n on ii.id_nom = n.id left "
    "join  cmn_msm.msm m on m.id = ii.id_msm left join mnf_proc_tech.proc_tech pt2 on "
    "ii.id=pt2.id_inventory_items left join cmn_inventory_items.inventory_items ii2 on "
    "ii2.id=pt2.id_gds where (ii.id_type = 3 or ii.id_type = 0) and ii.id<>0 order by ii.marka");

constexpr int itemPickTag = 63;

}  // namespace

// ---------------------------------------------------------------------------------------------

TForm62::TForm62(QWidget* parent)
    : DocumentLinesForm(parent), m_lines(&db(), this), m_linesDrawnUp(&db(), this) {
    setWindowTitle(QStringLiteral("Заявка на закупку (62)"));
    m_lines.setObjectName(QStringLiteral("purchase_spec"));
    m_lines.setSql(linesSql);
    m_linesDrawnUp.setObjectName(QStringLiteral("cnt_purchase"));
    m_linesDrawnUp.setSql(linesDrawnUpSql);

    // The header of the request the journal stands on, read-only; bound when the window opens.
    buildHeader(QStringLiteral("Заявка"),
                {{"DBEdit1", "Номер:", "id", 260},
                 {"DBEdit2", "Контрагент:", "s_jp_caption", 160},
                 {"DBEdit3", "Дата отгр.:", "d_in", 260},
                 {"DBEdit4", "Исполнитель:", "s_person_caption", 160}},
                {.fieldsPerRow = 2});

    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QStringLiteral("Edit2"));
    linesGrid()->setColumns({{QStringLiteral("ii_s_caption"), QStringLiteral("МТР"), 260},
                             {QStringLiteral("cnt"), QStringLiteral("Количество"), 110, true},
                             {QStringLiteral("msm_s_caption"), QStringLiteral("Ед. изм."), 70},
                             {QStringLiteral("gds_price"), QStringLiteral("Цена"), 110, true},
                             {QStringLiteral("s_state"), QStringLiteral("Состояние"), 110}});
    linesGrid()->setMinimumSize(720, 340);
    linesGrid()->setDataset(&m_lines);
    linesGrid()->setHistorySource(
        {QStringLiteral("stk_purchase.purchase_spec"), QStringLiteral("id")});
    // The request's own changes and its lines', deleted lines too.
    auto* historyButton = namedButton("historyButton", QStringLiteral("История изменений"), this);
    onClicked(historyButton, this, [this] {
        Form81->showDocument(
            {QStringLiteral("stk_purchase.purchase_doc"), QStringLiteral("Заявка"), headerTitles()},
            QString::number(m_requestId),
            {QStringLiteral("stk_purchase.purchase_spec"), QStringLiteral("Строка"),
             TForm81::titlesOf(linesGrid()->columns())},
            QStringLiteral("id_purchase_doc"));
    });
    buildLayout(m_searchEdit, {historyButton});

    onClicked(addButton(), this, [this] { addLine(); });
    onClicked(deleteButton(), this, [this] { deleteLine(); });
    connect(linesGrid(), &DbGrid::rowDoubleClicked, this, guard([this] { switchLine(); }));
    connect(linesGrid(), &DbGrid::cellButtonClicked, this,
            guard([this](const QString& field) { changeLine(field); }));
    setupWindow(true);
}

void TForm62::showLinesOf(Dataset& journal) {
    m_journal = &journal;
    m_requestId = journal.field(QStringLiteral("id")).asInteger();
    bindHeader(&journal);
    // A request past drawing up is only looked at.
    Tag = journal.field(QStringLiteral("state")).asInteger() == purchaseRequestState::Drafting ? 1
                                                                                               : 0;
    m_lines.setParam(QStringLiteral("id_purchase_doc"), m_requestId);
    showLines(m_lines, Tag == 1);
}

// The journal stands on the request shown (refreshJournal keeps it there), so its row is the
// request as last read.
bool TForm62::drawingUp() const {
    return m_journal && m_journal->isOpen() && !m_journal->isEmpty() &&
           m_journal->field(QStringLiteral("id")).asInteger() == m_requestId &&
           m_journal->field(QStringLiteral("state")).asInteger() == purchaseRequestState::Drafting;
}

void TForm62::switchLine() {
    if (m_lines.isEmpty() || !drawingUp()) return;
    const int recNo = m_lines.recNo();
    // The price and the supplier are judged as they are now; the switch goes from the state
    // the user saw.
    const Outcome o =
        purchasing::switchLine(db(), m_lines.field(QStringLiteral("id")).asInteger(),
                               int(m_lines.field(QStringLiteral("state")).asInteger()));
    if (!shown(o)) return;
    reopenLines(recNo);
}

void TForm62::deleteLine() {
    if (m_lines.isEmpty() || !drawingUp()) return;
    const qint64 state = m_lines.field(QStringLiteral("state")).asInteger();
    if (state >= purchaseLineState::InReceipt) return;
    if (state != purchaseLineState::Drafting) {
        Messages::error(QStringLiteral("Невозможно удалить принятую строку спецификации!"));
        return;
    }
    const int recNo = m_lines.recNo();
    const qint64 id = m_lines.field(QStringLiteral("id")).asInteger();
    if (!Messages::confirmDelete(QStringLiteral("Удалить строку?"))) return;
    // Only while still drawn up: a line released meanwhile stays.
    if (!shown(purchasing::deleteLine(db(), id))) return;
    reopenLines(recNo);
}

void TForm62::addLine() {
    if (!drawingUp()) return;
    Form63->openForRequest(m_requestId);
    DataModule6->msm.open();
    int result = QDialog::Rejected;
    {
        const auto release = qScopeGuard([] { DataModule6->msm.close(); });
        result = Form63->showModal();
    }
    if (result != QDialog::Accepted) return;
    m_lines.reopen();
    refreshJournal();
}

// The cell buttons of the quantity and the price.
void TForm62::changeLine(const QString& field) {
    if (m_lines.isEmpty() || !drawingUp() ||
        m_lines.field(QStringLiteral("state")).asInteger() >= purchaseLineState::InReceipt)
        return;
    if (field == QLatin1String("gds_price"))
        Form66->openForPrice(m_lines);
    else if (field == QLatin1String("cnt"))
        Form66->openForQuantity(m_lines);
    else
        return;
    Form66->showModal();
}

// Every way of closing passes here. A request whose lines are all out for purchase (or that
// has none) is released once the user agrees; "No" keeps the window open.
void TForm62::done(int result) {
    bool close = true;
    guarded([&] {
        m_linesDrawnUp.setParam(QStringLiteral("id_purchase_doc"), m_requestId);
        const auto drawnUp = qint64(freshNumber(m_linesDrawnUp, QStringLiteral("cnt")));
        if (drawnUp == 0 && drawingUp()) {
            // The release cannot be taken back: Enter answers No and keeps the window open.
            if (Messages::question(QStringLiteral("Запрос"),
                                   QStringLiteral("После закрытия окна редактирование "
                                                  "спецификации будет невозможно. Закрыть окно?"),
                                   MsgIcon::Question, true))
                release();
            else
                close = false;
        }
        // Whatever the answer: the journal's state and total as they are now.
        refreshJournal();
    });
    if (close) FormBase::done(result);
}

// Released only as it was counted: a line added from another workstation meanwhile keeps the
// request being drawn up.
void TForm62::release() { purchasing::release(db(), m_requestId); }

void TForm62::refreshJournal() {
    if (!m_journal || !m_journal->isOpen()) return;
    behaviours::reopenAt(*m_journal, m_journal->recNo());
    // Another workstation may have added a request above it.
    if (!m_journal->isEmpty() && m_journal->field(QStringLiteral("id")).asInteger() != m_requestId)
        m_journal->locate(QStringLiteral("id"), m_requestId);
}

void TForm62::reopenLines(int recNo) { behaviours::reopenAt(m_lines, recNo); }

// ---------------------------------------------------------------------------------------------

TForm63::TForm63(QWidget* parent) : EditForm(parent), m_sameItem(&db(), this) {
    setWindowTitle(QStringLiteral("Закупка (63)"));
    m_sameItem.setObjectName(QStringLiteral("cnt_ii"));
    m_sameItem.setSql(
        QStringLiteral("SELECT count(ps.*) as cnt FROM stk_purchase.purchase_spec ps  where "
                       "ps.id_gds =:id_gds and ps.id_purchase_doc = :id_purchase_doc"));

    // The plant types a point or a comma; both numbers show a comma.
    m_lineBox =
        new ItemQuantityPrice(QStringLiteral("Заявка на закупку № "),
                              {.itemCaption = QStringLiteral("МТР:")}, DecimalPoint::ToComma, this);
    buildLayout(m_lineBox, QStringLiteral("Button1"), QStringLiteral("Button2"));
    setInitialFocus(m_lineBox->itemRow()->edit());

    onClicked(m_lineBox->itemRow()->button(), this, [this] { pickItem(); });
    TForm3::registerPick(itemPickTag, [this](const Dataset& item) { takeItem(item); });
    setupWindow(true);
}

void TForm63::openForRequest(qint64 requestId) {
    Tag = 1;
    m_requestId = requestId;
    m_itemId = 0;
    m_lineBox->startLine(requestId);
}

void TForm63::pickItem() { Form3->pickItem(itemPickTag, itemPickSql); }

void TForm63::takeItem(const Dataset& item) {
    m_lineBox->showItem(item.field(QStringLiteral("marka")).asString().trimmed(),
                        item.field(QStringLiteral("s_identification")).asString());
    m_itemId = item.field(QStringLiteral("id")).asInteger();
}

bool TForm63::save() {
    if (!m_lineBox->allFilled()) return false;
    // Both numbers are checked before anything is looked up or written.
    const Decimal quantity = m_lineBox->quantity();
    const Decimal price = m_lineBox->price();
    // An item stands at most once in a request.
    m_sameItem.setParam(QStringLiteral("id_gds"), m_itemId);
    m_sameItem.setParam(QStringLiteral("id_purchase_doc"), m_requestId);
    if (freshNumber(m_sameItem, QStringLiteral("cnt")) >= 1) {
        Messages::error(QStringLiteral("Такая позиция есть в спецификации!"));
        return false;
    }
    // A price of 0 is refused without a word; the window stays open.
    if (!price.isPositive() || Tag != 1) return false;
    // What is needed is what is asked for; the quantity may later rise, never fall below it.
    if (!shown(purchasing::addLine(db(), m_requestId, m_itemId, quantity, price))) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------

TForm66::TForm66(QWidget* parent) : EditForm(parent) {
    setWindowTitle(QStringLiteral("Ведение цены (66)"));
    m_lineBox = new QGroupBox(this);
    m_lineBox->setObjectName(QStringLiteral("GroupBox1"));
    m_valueLabel = new QLabel(QStringLiteral("Цена:"), m_lineBox);
    m_valueLabel->setObjectName(QStringLiteral("Label7"));
    m_valueEdit = new QLineEdit(m_lineBox);
    m_valueEdit->setObjectName(QStringLiteral("Edit1"));
    m_valueEdit->setMinimumWidth(160);
    installDecimalFilter(m_valueEdit, false, DecimalPoint::ToComma);
    auto* row = new QHBoxLayout(m_lineBox);
    row->addWidget(m_valueLabel);
    row->addWidget(m_valueEdit);
    buildLayout(m_lineBox, QStringLiteral("Button1"), QStringLiteral("Button2"));
    setInitialFocus(m_valueEdit);
    setupWindow(true);
}

void TForm66::openForPrice(Dataset& lines) {
    openFor(lines, 0, QStringLiteral("Цена:"), "gds_price");
}

void TForm66::openForQuantity(Dataset& lines) {
    openFor(lines, 1, QStringLiteral("Кол-во:"), "cnt");
}

void TForm66::openFor(Dataset& lines, int tag, const QString& label, const char* field) {
    m_lines = &lines;
    Tag = tag;
    m_valueLabel->setText(label);
    m_lineBox->setTitle(lines.field(QStringLiteral("ii_s_caption")).asString());
    m_valueEdit->setText(formatDecimalText(lines.field(QLatin1String(field)).asString()));
}

bool TForm66::save() {
    const QString zeroPrice = QStringLiteral("Цена не может быть 0");
    if (m_valueEdit->text().trimmed().isEmpty()) {
        Messages::error(zeroPrice);
        return false;
    }
    if (!m_lines || !m_lines->isOpen() || m_lines->isEmpty()) return false;
    const bool quantity = Tag == 1;
    const QString what = quantity ? QStringLiteral("Кол-во") : QStringLiteral("Цена");
    const Decimal value = Decimal::typed(m_valueEdit->text(), what, Decimal::Sign::NonNegative);
    const qint64 line = m_lines->field(QStringLiteral("id")).asInteger();
    const int recNo = m_lines->recNo();
    // The quantity may not go below what the line needs; the price may not be 0.
    const Outcome o = quantity ? purchasing::changeQuantity(db(), line, value)
                               : purchasing::changePrice(db(), line, value);
    if (!shown(o)) return false;
    behaviours::reopenAt(*m_lines, recNo);
    return true;
}
