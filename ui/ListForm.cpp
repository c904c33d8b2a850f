/*
 * Builds the standard list window: an optional search box, the grid, add, edit and delete buttons
 * and an exit button that rejects. The same window serves both ordinary work and picking for
 * another window. pickFor() hides add and delete and makes the edit button the default "Выбрать";
 * openForWork() undoes that and gives the default back to whichever button held it before the
 * first pickFor().
 */
#include "ui/ListForm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString editCaption = QStringLiteral("Изменить");
const QString pickCaption = QStringLiteral("Выбрать");

}  // namespace

ListForm::ListForm(odbc::Connection& db, QWidget* parent, Search search)
    : FormBase(parent), m_db(db) {
    if (search == Search::Box) {
        m_searchEdit = new QLineEdit(this);
        m_searchEdit->setObjectName(QStringLiteral("Edit1"));
    }
    m_grid = new DbGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_addButton = new QPushButton(QStringLiteral("Добавить"), this);
    m_addButton->setObjectName(QStringLiteral("Button1"));
    m_editButton = new QPushButton(editCaption, this);
    m_editButton->setObjectName(QStringLiteral("Button2"));
    m_deleteButton = new QPushButton(QStringLiteral("Удалить"), this);
    m_deleteButton->setObjectName(QStringLiteral("Button3"));
    m_exitButton = new QPushButton(QStringLiteral("Выход"), this);
    m_exitButton->setObjectName(QStringLiteral("ButtonExit"));
    for (QPushButton* b : {m_addButton, m_editButton, m_deleteButton, m_exitButton})
        b->setAutoDefault(false);
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void ListForm::buildLayout() {
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_addButton, m_editButton, m_deleteButton}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(m_exitButton);
    auto* layout = new QVBoxLayout(this);
    if (m_searchEdit) layout->addWidget(m_searchEdit);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
}

void ListForm::installSearch(std::function<QString(const QString&)> filterText,
                             behaviours::SearchKeys keys) {
    // Only a window built with Search::Box has a search box; otherwise m_searchEdit is null.
    Q_ASSERT(m_searchEdit);
    behaviours::installIncrementalSearch(
        m_searchEdit, [this] { return listDataset(); }, std::move(filterText));
    behaviours::installSearchArrows(
        m_searchEdit, [this] { return listDataset(); }, keys);
}

void ListForm::pickFor(int callerTag) {
    // Only the first pickFor() in a row records the work default: on a second call "Выбрать" is
    // already the default and would be recorded instead.
    if (!m_picking) {
        m_workDefault = nullptr;
        for (QPushButton* b : {m_addButton, m_editButton, m_deleteButton})
            if (b->isDefault()) m_workDefault = b;
    }
    m_picking = true;
    Tag = callerTag;
    m_addButton->hide();
    m_deleteButton->hide();
    m_editButton->setText(pickCaption);
    m_editButton->setDefault(true);
    if (m_searchEdit) {
        m_searchEdit->show();
        // Clearing fires the incremental search, when it is installed, so each pick starts with
        // the whole list.
        m_searchEdit->clear();
    }
}

void ListForm::openForWork() {
    // Tag 0 marks ordinary work, not a pick for another window.
    Tag = 0;
    m_addButton->show();
    m_deleteButton->show();
    // A picker leaves its caption and default on the shared button; ordinary work must not
    // see "Выбрать" on a button that opens the editor.
    m_editButton->setText(editCaption);
    m_editButton->setDefault(false);
    // The default is restored only after a pick; if no button was the default before, none becomes
    // one.
    if (m_picking && m_workDefault) m_workDefault->setDefault(true);
    m_picking = false;
}
