#pragma once

#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>

class Dataset;
class QPainter;
class QWidget;

// A cell computed from a row of the report's dataset (visible rows, 0-based).
using ReportText = std::function<QString(const Dataset&, int row)>;

// One column of the detail lines. A left-aligned column of texts wraps its long values at the
// blanks; every other column is made as wide as its widest value, title and totals included,
// taking the room from the others, and only when the page has none left is its font made
// smaller.
struct ReportColumn {
    QString title;
    QString field;     // the dataset field shown, unless `text` is set
    ReportText text;   // a computed cell
    double width = 1;  // share of the line's width
    Qt::Alignment align = Qt::AlignLeft;
    int decimals = -1;  // numbers: that many decimals; -1 as the value has them (up to 3)
};

// A figure of a footer: the sum of `fields` over the rows of the group (or of the report),
// printed under `column`, or with its caption at the left of the line when column is -1.
struct ReportTotal {
    QStringList fields;
    int column = -1;
    QString caption;
    int decimals = -1;
};

struct ReportFooter {
    QString caption;  // at the left of the line ("Итого:")
    QList<ReportTotal> totals;
    bool isEmpty() const { return caption.isEmpty() && totals.isEmpty(); }
};

// Rows that follow each other with the same key form a group: a header line before them and
// a footer with their totals after them.
struct ReportGroup {
    ReportText key;
    ReportText header;
    ReportFooter footer;
    // Grouped on a field, the header showing its value.
    static ReportGroup byField(const QString& field, ReportFooter footer = {});
};

// A printed report over the visible rows of a dataset (filter and sort applied): a title on
// the first page, an optional heading line and the column titles on every page, group headers
// and footers (a group that goes on over a page break repeats its header on the next page), the
// report's own footer after the last row and "Стр. N из M" at the bottom of every page.
struct ReportLayout {
    QPageSize::PageSizeId pageSize = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QString title;
    // The preview's window title and the name offered for its PDF file; the title when empty.
    QString documentName;
    QString pageHeader;  // a line above the column titles of every page ("Данные за: ...")
    QList<ReportColumn> columns;
    QList<ReportGroup> groups;  // outer to inner
    ReportFooter summary;       // after the last row; nothing when empty
    int fontSize = 9;           // points, of the detail lines

    // The page with its 10 mm margins.
    QPageLayout pageLayout() const;
};

// A report laid out on pages: what each line of each page says.
struct ReportLine {
    enum Kind {
        Title,
        PageHeader,
        ColumnTitles,
        GroupHeader,
        Detail,
        GroupFooter,
        Summary,
        PageFooter
    };
    Kind kind;
    int level = 0;    // group level of headers and footers, 0 the outermost
    QString caption;  // title, heading, group header, footer caption, page number
    // One per column: titles, detail cells (the lines of a wrapped text joined by '\n'), totals.
    QStringList cells;
    bool repeated = false;  // a group header again at the top of the page its group goes on to
};
using ReportPage = QList<ReportLine>;

// Lays the report out on pages of the layout's size, or of `printable` (points) when given.
QList<ReportPage> layOutReport(const ReportLayout& layout, const Dataset& rows,
                               QSizeF printable = QSizeF());

// Writes the report as a PDF file; the number of pages, -1 when the file could not be written.
int renderReportPdf(const ReportLayout& layout, const Dataset& rows, const QString& path);

// The report in a print preview, from which it can be printed or saved as a PDF; returns when
// the preview is closed.
void showReportPreview(const ReportLayout& layout, const Dataset& rows, QWidget* parent);
// Tests: what runs in place of the preview (an empty function: the preview again).
void setReportPreviewHook(std::function<void(const ReportLayout&, const Dataset&)> hook);

// The preview's "Сохранить в PDF": asks for the file, offering the document's name in the
// documents folder, writes it and says where it went (or that it could not be written).
void saveReportPdf(const ReportLayout& layout, const Dataset& rows, QWidget* parent);
// Tests: answers the file question in place of the dialog, given the path it offers (an empty
// function: the dialog again).
void setPdfPathHook(std::function<QString(const QString& offered)> hook);
