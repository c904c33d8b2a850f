/*
 * Wraps XlsxBook as a workbook that is opened, filled cell by cell, then saved and shown.
 * openWorkbook must come first: writeCell reports an error while no book is open. setVisible(true)
 * takes the book out, saves and shows it, so every later export needs a new openWorkbook. Only the
 * TimeSheet variant applies bold, text formats and column fitting; the others write plain values.
 */
#include "shopfloor/spreadsheet.h"

#include <QDir>
#include <QFileInfo>

#include "ui/Messages.h"
#include "ui/XlsxBook.h"

namespace {

// The folder must exist and be writable. A file that does not exist yet passes; an existing one
// must be a regular file that can be written.
bool writable(const QString& path) {
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir() || !folder.isWritable()) return false;
    return !file.exists() || (file.isFile() && file.isWritable());
}

}  // namespace

Spreadsheet::Spreadsheet(Variant variant) : m_variant(variant) {}

Spreadsheet::~Spreadsheet() = default;

int Spreadsheet::openWorkbook(const QString& fileName, const QString& reportName) {
    // Any earlier book that was never saved is dropped here.
    m_book.reset();
    m_path = fileName.isEmpty() ? workbooks::newPath(reportName)
                                : QFileInfo(fileName).absoluteFilePath();
    // Only the time sheet fits its columns.
    auto book = std::make_unique<XlsxBook>(m_path, m_variant == Variant::TimeSheet);
    if (!book->isOpen()) Messages::error(QStringLiteral("Невозможно открыть Microsoft Excel."));
    // On failure m_book stays empty and -1 is returned, so later writeCell calls report errors;
    // success returns 1.
    if (!book->isOpen() || !writable(m_path)) {
        Messages::error(QStringLiteral("Ошибка открытия файла Microsoft Excel."));
        return -1;
    }
    m_book = std::move(book);
    return 1;
}

int Spreadsheet::setVisible(bool visible) {
    // Hiding, or showing with no open book, does nothing and counts as success.
    if (!visible || !m_book) return 1;
    // The book leaves m_book before saving, so a failed save also drops it.
    const std::unique_ptr<XlsxBook> book = std::move(m_book);
    QString why;
    if (!book->save(&why)) {
        Messages::error(QStringLiteral("Не удалось сохранить файл %1: %2")
                            .arg(QDir::toNativeSeparators(m_path), why));
        return -1;
    }
    workbooks::showSaved(m_path);
    return 1;
}

int Spreadsheet::writeCell(int sheet, int column, int row, const QVariant& value, CellStyle style) {
    // Null, invalid and empty-text values are skipped with success, even when no book is open.
    if (value.isNull() || !value.isValid()) return 1;
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty()) return 1;
    const auto where = [&] {
        return QStringLiteral("Ошибка при записи: лист %1, столбец %2, строка %3")
            .arg(sheet)
            .arg(column)
            .arg(row);
    };
    // Sheets count from 1 to kMaxSheets; the sheet, row and column are turned into 0-based indexes
    // for XlsxBook below.
    if (!m_book || sheet < 1 || sheet > XlsxBook::kMaxSheets) {
        Messages::show(QStringLiteral("Ошибочный номер листа Microsoft Excel"), where(),
                       MsgIcon::Error);
        return -1;
    }
    const bool styled = m_variant == Variant::TimeSheet;
    QVariant cell = value;
    // A number written into a text-formatted cell stays the text it was.
    if (styled && style.asText && value.typeId() != QMetaType::QString &&
        value.canConvert<double>() && value.typeId() != QMetaType::QDate &&
        value.typeId() != QMetaType::QDateTime)
        cell = value.toString();
    // Bold and the text format apply only to the time sheet, whatever the style asks for.
    const XlsxCellFormat format{styled && style.bold, styled && style.asText};
    const XlsxBook::Status status = m_book->write(sheet - 1, row - 1, column - 1, cell, format);
    if (status == XlsxBook::Status::BadSheet) {
        Messages::show(QStringLiteral("Ошибочный номер листа Microsoft Excel"), where(),
                       MsgIcon::Error);
        return -1;
    }
    if (status != XlsxBook::Status::Ok) {
        Messages::show(QStringLiteral("Ошибка Microsoft Excel"), where(), MsgIcon::Error);
        return -1;
    }
    // Fitting runs after each written cell of a time sheet whose style asks for it.
    if (styled && style.autoFit) m_book->fitColumn(sheet - 1, column - 1);
    return 1;
}
