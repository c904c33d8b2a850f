/*
 * Builds the shared lines window of a document. The constructor makes the grid and the standard
 * buttons, and buildHeader() adds a header box with labels that follow the document or text boxes
 * that fillHeader() fills once. buildLayout() stacks the header, any extra content, the grid and
 * the button row, then rewires Tab to match. showLines() reopens the lines, runs the window
 * modally and afterwards always releases them.
 */
#include "ui/DocumentLinesForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <functional>

#include "data/Dataset.h"
#include "ui/Buttons.h"
#include "ui/DbGrid.h"
#include "ui/DbText.h"
#include "ui/Display.h"

DocumentLinesForm::DocumentLinesForm(QWidget* parent) : FormBase(parent) {
    m_linesGrid = new DbGrid(this);
    m_linesGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_addButton = namedButton("Button1", QStringLiteral("Добавить"), this);
    m_addButton->setDefault(true);
    m_deleteButton = namedButton("Button3", QStringLiteral("Удалить"), this);
    m_exitButton = namedButton("Button4", QStringLiteral("Выход"), this);
    // Only "Выход" is connected here; "Добавить" and "Удалить" get no handler in this class.
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void DocumentLinesForm::buildHeader(const QString& title, std::initializer_list<HeaderField> fields,
                                    HeaderLook look, Dataset* document) {
    m_header = new QGroupBox(title, this);
    m_header->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(m_header);
    int place = 0;
    for (const HeaderField& f : fields) {
        QWidget* box = nullptr;
        if (look.filledBoxes)
            box = headerBox(f);
        else
            box = headerText(f, document);
        box->setObjectName(QLatin1String(f.name));
        if (look.disabled) box->setEnabled(false);
        if (f.minimumWidth > 0) box->setMinimumWidth(f.minimumWidth);
        // Each field takes a label column and a box column: with two fields to a row, place 3 goes
        // to row 1, label column 2 and box column 3.
        const int row = place / look.fieldsPerRow, column = place % look.fieldsPerRow * 2;
        grid->addWidget(new QLabel(QString::fromUtf8(f.label), m_header), row, column);
        // The titles are keyed by document field with the colon stripped, so "Дата:" is stored as
        // "Дата"; a repeated field keeps the last label.
        QString title = QString::fromUtf8(f.label);
        if (title.endsWith(u':')) title.chop(1);
        m_headerTitles.insert(QLatin1String(f.field), title);
        grid->addWidget(box, row, column + 1);
        ++place;
    }
    // With one field to a row the boxes sit in column 1, so stretching the empty column 2 stops
    // them from widening to the right edge.
    if (look.fieldsPerRow == 1) grid->setColumnStretch(2, 1);
}

DbText* DocumentLinesForm::headerText(const HeaderField& f, Dataset* document) {
    auto* text = new DbText(m_header);
    text->setDataSource(document, QLatin1String(f.field));
    text->setFrameShape(QFrame::StyledPanel);
    m_headerTexts << text;
    return text;
}

QLineEdit* DocumentLinesForm::headerBox(const HeaderField& f) {
    auto* box = new QLineEdit(m_header);
    m_headerBoxes << box;
    m_headerBoxFields << QLatin1String(f.field);
    return box;
}

void DocumentLinesForm::bindHeader(Dataset* document) {
    for (DbText* text : m_headerTexts) text->setDataSource(document, text->field());
}

void DocumentLinesForm::fillHeader(const Dataset& document) {
    const int row = document.isOpen() ? document.recNo() - 1 : -1;
    for (int i = 0; i < m_headerBoxes.size(); ++i) {
        const int column = row >= 0 ? document.fieldIndex(m_headerBoxFields[i]) : -1;
        m_headerBoxes[i]->setText(column >= 0 ? formatCell(document, row, column) : QString());
    }
}

void DocumentLinesForm::buildLayout(QWidget* aboveGrid, QList<QPushButton*> extraButtons) {
    layOut(aboveGrid, nullptr, extraButtons);
}

void DocumentLinesForm::buildLayout(QLayout* aboveGrid, QList<QPushButton*> extraButtons) {
    layOut(nullptr, aboveGrid, extraButtons);
}

void DocumentLinesForm::layOut(QWidget* aboveGridWidget, QLayout* aboveGridLayout,
                               const QList<QPushButton*>& extraButtons) {
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_deleteButton);
    for (QPushButton* b : extraButtons) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(m_exitButton);
    auto* layout = new QVBoxLayout(this);
    // The header is added only if buildHeader() ran; without it the grid's part of the window
    // starts at the top.
    if (m_header) layout->addWidget(m_header);
    if (aboveGridWidget) layout->addWidget(aboveGridWidget);
    if (aboveGridLayout) layout->addLayout(aboveGridLayout);
    layout->addWidget(m_linesGrid);
    layout->addLayout(buttons);
    followLayoutWithTab(layout);
}

// Tab goes through the controls as they stand, top to bottom and left to right, and the first of
// them has the focus when the window first shows, whatever order the base and the window made
// them in.
void DocumentLinesForm::followLayoutWithTab(QLayout* layout) {
    QList<QWidget*> order;
    const std::function<void(QLayout*)> collect = [&](QLayout* l) {
        for (int i = 0; i < l->count(); ++i) {
            QLayoutItem* item = l->itemAt(i);
            if (QWidget* w = item->widget()) {
                // Controls that take Tab are listed. Other widgets that have their own layout,
                // such as the header box, are searched inside, so their boxes join the order.
                if (w->focusPolicy() & Qt::TabFocus)
                    order << w;
                else if (w->layout())  // a box of controls, the header's text boxes
                    collect(w->layout());
            } else if (QLayout* inner = item->layout()) {
                collect(inner);
            }
        }
    };
    collect(layout);
    if (order.isEmpty()) return;
    // The first of them takes the place of the control the window would focus first now
    // (setTabOrder only places a control after another, and the window itself takes no focus).
    QWidget* first = nextInFocusChain();
    // Finds the first control in the focus chain that takes Tab. If the chain loops back to the
    // window, no swap is made.
    while (first != this && !(first->focusPolicy() & Qt::TabFocus))
        first = first->nextInFocusChain();
    if (first != this && first != order[0]) {
        // The first call puts order[0] right after that control, and the second moves the control
        // behind order[0], so order[0] becomes the first to get focus.
        setTabOrder(first, order[0]);
        setTabOrder(order[0], first);
    }
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

int DocumentLinesForm::showLines(Dataset& lines, bool changesAllowed) {
    m_addButton->setEnabled(changesAllowed);
    m_deleteButton->setEnabled(changesAllowed);
    // The guard runs on every way out of this function, exceptions included.
    const auto release = qScopeGuard([this, &lines] {
        m_addButton->setEnabled(true);
        m_deleteButton->setEnabled(true);
        lines.close();
    });
    // Closing first makes the lines open afresh even if they were left open.
    lines.close();
    lines.open();
    return showModal();
}
