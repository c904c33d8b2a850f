#pragma once

#include <QList>
#include <QMap>
#include <initializer_list>

#include "ui/FormBase.h"

class Dataset;
class DbGrid;
class DbText;
class QGroupBox;
class QLayout;
class QLineEdit;
class QPushButton;

// A window over the lines of one document (a request, an order): the document's header,
// read-only, in a titled box; the lines grid; and the button row "Добавить", "Удалить", the
// window's own buttons, then "Выход" at the right-hand end, which closes the window (Esc too).
// "Добавить" is the default button unless the window makes another one the default.
class DocumentLinesForm : public FormBase {
    Q_OBJECT
public:
    // The controls get the designators the plant's lines windows share: the grid "DBGridEh1",
    // "Button1" "Добавить", "Button3" "Удалить" and "Button4" "Выход"; a window with others
    // renames them.
    explicit DocumentLinesForm(QWidget* parent = nullptr);

protected:
    // One field of the header: the designator of its box, the label before it and the field
    // of the document it shows. A minimum width of 0 leaves the box its natural width.
    struct HeaderField {
        const char* name;
        const char* label;
        const char* field;
        int minimumWidth = 0;
    };
    struct HeaderLook {
        int fieldsPerRow = 2;   // filled row by row, each label to the left of its box
        bool disabled = false;  // greyed, as the plant's disabled fields look
        // Text boxes filled once as the window opens (fillHeader()) instead of labels that
        // follow the document.
        bool filledBoxes = false;
    };
    // Builds the header box ("GroupBox1") titled `title`. Its boxes show the fields of
    // `document`'s current record, or nothing until bindHeader() or fillHeader() when it is
    // null. With one field to a row the boxes keep to the left.
    void buildHeader(const QString& title, std::initializer_list<HeaderField> fields,
                     HeaderLook look, Dataset* document = nullptr);
    // Shows the fields of `document`'s current record in the header labels.
    void bindHeader(Dataset* document);
    // Puts the fields of `document`'s current record, as the grids show them, into the header's
    // text boxes; they keep what they show when the document moves on.
    void fillHeader(const Dataset& document);

    // Lays the window out: the header, whatever stands between it and the grid (a caption, a
    // row with a button), the grid and the button row, the window's own buttons after
    // "Удалить". Call once the header is built and the columns are set.
    void buildLayout(QWidget* aboveGrid = nullptr, QList<QPushButton*> extraButtons = {});
    void buildLayout(QLayout* aboveGrid, QList<QPushButton*> extraButtons = {});

    // Shows the window over `lines` (its parameters set), opened afresh; adding and deleting
    // only when `changesAllowed`. Afterwards, however the window closed, the lines are let go
    // of and both buttons are enabled again.
    int showLines(Dataset& lines, bool changesAllowed);

    QGroupBox* header() const { return m_header; }
    // The header's labels (without their colon) by the document field each box shows.
    const QMap<QString, QString>& headerTitles() const { return m_headerTitles; }
    DbGrid* linesGrid() const { return m_linesGrid; }
    QPushButton* addButton() const { return m_addButton; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    QPushButton* exitButton() const { return m_exitButton; }

private:
    DbText* headerText(const HeaderField& f, Dataset* document);
    QLineEdit* headerBox(const HeaderField& f);
    void layOut(QWidget* aboveGridWidget, QLayout* aboveGridLayout,
                const QList<QPushButton*>& extraButtons);
    void followLayoutWithTab(QLayout* layout);

    QGroupBox* m_header = nullptr;    // "GroupBox1"
    QList<DbText*> m_headerTexts;     // the labels following the document
    QList<QLineEdit*> m_headerBoxes;  // or the boxes filled as the window opens
    QStringList m_headerBoxFields;    // the field each box shows
    QMap<QString, QString> m_headerTitles;
    DbGrid* m_linesGrid;
    QPushButton* m_addButton;     // "Добавить"
    QPushButton* m_deleteButton;  // "Удалить"
    QPushButton* m_exitButton;    // "Выход"
};
