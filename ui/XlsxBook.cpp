#include "ui/XlsxBook.h"

#include <xlsxwriter.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <string>
#include <system_error>
#include <vector>

#include "ui/Messages.h"

namespace {

// Kinds of value that need a format of their own.
enum Kind { Plain = 0, DateOnly = 1, DateAndTime = 2 };

constexpr int kMaxTextLength = 32767;  // longer texts are cut: the format allows no more
constexpr double kMaxWidth = 80;       // a fitted column never gets wider than this
constexpr double kMinWidth = 4;

lxw_datetime toLxw(const QDateTime& moment) {
    const QDate d = moment.date();
    const QTime t = moment.time();
    return lxw_datetime{d.year(), d.month(),  d.day(),
                        t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

// The spreadsheet counts days from 1900; earlier dates cannot be dates there.
bool storable(const QDate& d) { return d.isValid() && d.year() >= 1900 && d.year() <= 9999; }

// About as many characters as the spreadsheet shows for a number in its general format;
// formatting every number to measure it would cost more than writing the cell.
double numberWidth(double n) {
    double a = std::fabs(n);
    if (!(a < 1e11)) return 12;  // also NaN and infinity
    double width = n < 0 ? 2 : 1;
    for (double limit = 10; a >= limit; limit *= 10) ++width;
    // Decimals as far as the value has them, up to six.
    double fraction = a - std::floor(a);
    for (int d = 0; d < 6 && fraction > 1e-7 && fraction < 1 - 1e-7; ++d) {
        width += d == 0 ? 2 : 1;
        fraction *= 10;
        fraction -= std::floor(fraction);
    }
    return std::min(width, 12.0);
}

QString folderOverride;
std::function<void(const QString&)> openerOverride;

}  // namespace

struct XlsxBook::Batch {
    // Enough cells that starting the worker is nothing beside handing them over.
    static constexpr size_t kCells = 4096;

    enum class Type : quint8 { Number, Boolean, Date, Text };
    struct Cell {
        lxw_worksheet* sheet;
        lxw_format* format;
        lxw_row_t row;
        lxw_col_t column;
        Type type;
        double number;  // also 1 or 0 for a logical value
        lxw_datetime date;
        size_t text;  // where the cell's text starts in `texts`
    };
    std::vector<Cell> cells;
    std::string texts;  // UTF-8, each text ending in NUL

    Batch() { cells.reserve(kCells); }
};

XlsxBook::XlsxBook(const QString& path, bool measuring)
    : m_path(path),
      m_measuring(measuring),
      m_queued(std::make_unique<Batch>()),
      m_handedOver(std::make_unique<Batch>()) {
    const QByteArray file = QFile::encodeName(path);
    m_book = workbook_new(file.constData());
}

XlsxBook::~XlsxBook() {
    settle();
    // Nothing of a book dropped unsaved reaches the disk.
    if (m_book) lxw_workbook_free(m_book);
}

void XlsxBook::dispatch() {
    settle();
    if (m_queued->cells.empty()) return;
    // The two batches take turns, keeping their memory.
    std::swap(m_queued, m_handedOver);
    m_queued->cells.clear();
    m_queued->texts.clear();
    try {
        m_worker = std::async(std::launch::async, [this] { apply(*m_handedOver); });
    } catch (const std::system_error&) {
        apply(*m_handedOver);  // no thread to be had: the cells go in here and now
    }
}

void XlsxBook::settle() {
    if (m_worker.valid()) m_worker.get();
}

void XlsxBook::apply(const Batch& batch) {
    for (const Batch::Cell& cell : batch.cells) {
        lxw_error rc = LXW_NO_ERROR;
        switch (cell.type) {
            case Batch::Type::Number:
                rc = worksheet_write_number(cell.sheet, cell.row, cell.column, cell.number,
                                            cell.format);
                break;
            case Batch::Type::Boolean:
                rc = worksheet_write_boolean(cell.sheet, cell.row, cell.column,
                                             cell.number != 0 ? 1 : 0, cell.format);
                break;
            case Batch::Type::Date: {
                lxw_datetime date = cell.date;
                rc =
                    worksheet_write_datetime(cell.sheet, cell.row, cell.column, &date, cell.format);
                break;
            }
            case Batch::Type::Text:
                rc = worksheet_write_string(cell.sheet, cell.row, cell.column,
                                            batch.texts.data() + cell.text, cell.format);
                break;
        }
        if (rc != LXW_NO_ERROR && m_lostCell == LXW_NO_ERROR) m_lostCell = rc;
    }
}

lxw_format* XlsxBook::format(XlsxCellFormat cell, int kind) {
    const int key = (cell.bold ? 1 : 0) | (cell.asText ? 2 : 0) | (kind << 2);
    if (key == 0) return nullptr;
    auto it = m_formats.constFind(key);
    if (it != m_formats.constEnd()) return *it;
    // The workbook's list of formats is the library's; the worker must not be in it meanwhile.
    settle();
    lxw_format* f = workbook_add_format(m_book);
    if (cell.bold) format_set_bold(f);
    if (kind == DateOnly)
        format_set_num_format(f, "dd.mm.yyyy");
    else if (kind == DateAndTime)
        format_set_num_format(f, "dd.mm.yyyy hh:mm");
    else if (cell.asText)
        format_set_num_format(f, "@");
    m_formats.insert(key, f);
    return f;
}

void XlsxBook::remember(Sheet& s, int column, double width) {
    if (s.widths.size() <= column) {
        s.widths.resize(column + 1);
        s.fit.resize(column + 1);
    }
    if (width > s.widths[column]) s.widths[column] = width;
}

void XlsxBook::fitColumn(int sheet, int column) {
    if (sheet < 0 || sheet >= m_sheets.size() || column < 0 || column >= kMaxColumns) return;
    Sheet& s = m_sheets[sheet];
    remember(s, column, 0);
    s.fit[column] = true;
}

XlsxBook::Status XlsxBook::write(int sheet, int row, int column, const QVariant& value,
                                 XlsxCellFormat cellFormat) {
    if (!m_book || sheet < 0 || sheet >= kMaxSheets) return Status::BadSheet;
    if (m_sheets.size() <= sheet) settle();  // adding a sheet changes the library's book
    while (m_sheets.size() <= sheet) {
        const QByteArray name = QStringLiteral("Лист%1").arg(m_sheets.size() + 1).toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(m_book, name.constData());
        if (!ws) return Status::BadSheet;
        m_sheets.append(Sheet{ws, {}, {}});
    }
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns) return Status::BadCell;
    if (value.isNull() || !value.isValid()) return Status::Ok;

    Sheet& s = m_sheets[sheet];
    Batch& batch = *m_queued;
    Batch::Cell cell{};
    cell.sheet = s.sheet;
    cell.row = lxw_row_t(row);
    cell.column = lxw_col_t(column);
    auto queueText = [&](QStringView text) {
        cell.type = Batch::Type::Text;
        cell.format = format(cellFormat, Plain);
        cell.text = batch.texts.size();
        // At most three UTF-8 bytes for each UTF-16 unit, and the NUL.
        batch.texts.resize(cell.text + size_t(text.size()) * 3 + 1);
        char* const start = batch.texts.data() + cell.text;
        char* const end = QStringEncoder(QStringEncoder::Utf8).appendToBuffer(start, text);
        *end = '\0';
        batch.texts.resize(size_t(end - batch.texts.data()) + 1);
    };
    double width = 0;
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Double:
        case QMetaType::Float:
            cell.type = Batch::Type::Number;
            cell.number = value.toDouble();
            cell.format = format(cellFormat, Plain);
            if (m_measuring) width = numberWidth(cell.number);
            break;
        case QMetaType::Bool:
            cell.type = Batch::Type::Boolean;
            cell.number = value.toBool() ? 1 : 0;
            cell.format = format(cellFormat, Plain);
            width = 5;
            break;
        case QMetaType::QDate:
        case QMetaType::QDateTime: {
            const bool withTime = value.typeId() == QMetaType::QDateTime;
            const QDateTime moment = withTime ? value.toDateTime() : value.toDate().startOfDay();
            if (!storable(moment.date())) {
                // Not a date the spreadsheet knows: kept as the text the user would read.
                const QString t = moment.toString(withTime ? QStringLiteral("dd.MM.yyyy hh:mm")
                                                           : QStringLiteral("dd.MM.yyyy"));
                if (t.isEmpty()) return Status::Ok;
                queueText(t);
                width = t.size();
                break;
            }
            cell.type = Batch::Type::Date;
            cell.date = toLxw(moment);
            cell.format = format(cellFormat, withTime ? DateAndTime : DateOnly);
            width = withTime ? 16 : 10;
            break;
        }
        default: {
            const QString t = value.toString();
            if (t.isEmpty()) return Status::Ok;
            // Longer texts are cut: the format allows no more.
            const QStringView kept = QStringView(t).left(kMaxTextLength);
            queueText(kept);
            // The longest line of the text decides; bold letters are a little wider.
            if (!m_measuring) break;
            if (kept.contains(u'\n'))
                for (const QStringView line : kept.split(u'\n'))
                    width = qMax(width, double(line.size()));
            else
                width = kept.size();
            break;
        }
    }
    batch.cells.push_back(cell);
    if (batch.cells.size() >= Batch::kCells) dispatch();
    if (m_measuring) remember(s, column, width * (cellFormat.bold ? 1.15 : 1.0));
    return Status::Ok;
}

bool XlsxBook::save(QString* error) {
    if (!m_book) {
        if (error) *error = QStringLiteral("книга не создана");
        return false;
    }
    // An empty book still gets its first sheet: a file without sheets does not open.
    if (m_sheets.isEmpty()) write(0, 0, 0, QVariant());
    dispatch();
    settle();
    if (m_lostCell != LXW_NO_ERROR) {
        if (error) *error = QString::fromUtf8(lxw_strerror(lxw_error(m_lostCell)));
        lxw_workbook_free(m_book);
        m_book = nullptr;
        return false;
    }
    for (const Sheet& s : std::as_const(m_sheets))
        for (int c = 0; c < s.fit.size(); ++c)
            if (s.fit[c])
                worksheet_set_column(s.sheet, lxw_col_t(c), lxw_col_t(c),
                                     qBound(kMinWidth, s.widths[c] + 1.5, kMaxWidth), nullptr);
    const lxw_error rc = workbook_close(m_book);
    m_book = nullptr;
    if (rc == LXW_NO_ERROR) return true;
    if (error) *error = QString::fromUtf8(lxw_strerror(rc));
    QFile::remove(m_path);
    return false;
}

namespace workbooks {

QString documentsFolder() {
    QString folder = folderOverride;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    QDir().mkpath(folder);
    return folder;
}

QString newPath(const QString& name, const QDateTime& moment) {
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString base = name.trimmed();
    base.replace(unsafe, QStringLiteral("_"));
    if (base.isEmpty()) base = QStringLiteral("Книга");
    base += u' ' + moment.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    const QDir folder(documentsFolder());
    QString path = folder.filePath(base + QStringLiteral(".xlsx"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(base + QStringLiteral(" (%1).xlsx").arg(n));
    return path;
}

void showSaved(const QString& path) {
    if (openerOverride)
        openerOverride(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    Messages::info(
        QStringLiteral("Книга сохранена в файле %1").arg(QDir::toNativeSeparators(path)));
}

void setDocumentsFolder(const QString& folder) { folderOverride = folder; }

void setOpener(std::function<void(const QString&)> opener) { openerOverride = std::move(opener); }

}  // namespace workbooks
