/*
 * Reads an .xlsx back by piping its parts out of the archive with unzip. The styles part gives
 * each style index a number format and a bold flag, and the shared-string table gives texts by
 * index. Each worksheet part is streamed into cells keyed by row and column, together with the
 * column widths. Without a styles part or a first sheet the workbook stays invalid, and its
 * lookups return Missing cells, zero widths and zero rows.
 */
#include "common/Workbook.h"

#include <QProcess>
#include <QXmlStreamReader>

namespace {

QByteArray member(const QString& path, const QString& name) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, name});
    // A timeout after 30 seconds, a failed start or a nonzero exit all give an empty result, which
    // callers take as a missing part.
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) return QByteArray();
    return unzip.readAllStandardOutput();
}

// "AB12" -> row 12, column 28.
void splitReference(QStringView ref, int* row, int* column) {
    // Letters build a base-26 column with A as 1: "AB12" gives 1, then 1*26+2 = 28, and the digits
    // left give row 12; a reference with no digits gives row 0.
    int c = 0, i = 0;
    while (i < ref.size() && ref[i].isLetter())
        c = c * 26 + (ref[i++].toUpper().unicode() - 'A' + 1);
    *column = c;
    *row = ref.mid(i).toInt();
}

// Row in the high bits and column in the low 20, so keys stay distinct while columns are below
// 2^20.
quint64 key(int row, int column) { return (quint64(row) << 20) | quint64(column); }

struct Style {
    QString numberFormat;
    bool bold = false;
};

QList<Style> readStyles(const QByteArray& xml) {
    // Built-in ids that a style may use without a numFmt entry; any other unlisted id maps to an
    // empty, general format.
    QHash<int, QString> formats{{49, QStringLiteral("@")},
                                {14, QStringLiteral("mm-dd-yy")},
                                {22, QStringLiteral("m/d/yy h:mm")}};
    QList<bool> fontBold;
    QList<Style> styles;
    QXmlStreamReader r(xml);
    bool inFont = false, inCellXfs = false;
    while (!r.atEnd()) {
        r.readNext();
        const QStringView name = r.name();
        if (r.isStartElement()) {
            if (name == u"numFmt")
                formats.insert(r.attributes().value(QLatin1String("numFmtId")).toInt(),
                               r.attributes().value(QLatin1String("formatCode")).toString());
            else if (name == u"font") {
                inFont = true;
                // Fonts are numbered by order of appearance, so a b element inside a font marks
                // the last one added.
                fontBold << false;
            } else if (name == u"b" && inFont)
                fontBold.last() = true;
            else if (name == u"cellXfs")
                inCellXfs = true;
            else if (name == u"xf" && inCellXfs) {
                Style s;
                s.numberFormat =
                    formats.value(r.attributes().value(QLatin1String("numFmtId")).toInt());
                s.bold = fontBold.value(r.attributes().value(QLatin1String("fontId")).toInt());
                styles << s;
            }
        } else if (r.isEndElement()) {
            if (name == u"font") inFont = false;
            if (name == u"cellXfs") inCellXfs = false;
        }
    }
    return styles;
}

QStringList readStrings(const QByteArray& xml) {
    QStringList strings;
    QXmlStreamReader r(xml);
    QString current;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"si") current.clear();
        // The text runs of one si are joined, and each si's position is the index that a shared
        // cell's value refers to.
        if (r.isStartElement() && r.name() == u"t") current += r.readElementText();
        if (r.isEndElement() && r.name() == u"si") strings << current;
    }
    return strings;
}

}  // namespace

bool Workbook::Cell::isDate() const {
    // True for a number whose format has a d or y, such as the built-in mm-dd-yy; the text format
    // "@" and the general format are not dates.
    return type == Number && (numberFormat.contains(u'd') || numberFormat.contains(u'y'));
}

Workbook::Workbook(const QString& path) {
    const QByteArray styleXml = member(path, QStringLiteral("xl/styles.xml"));
    if (styleXml.isEmpty()) return;
    const QList<Style> styles = readStyles(styleXml);
    const QStringList strings = readStrings(member(path, QStringLiteral("xl/sharedStrings.xml")));
    // Sheets are read as sheet1, sheet2 and so on, until the first one that cannot be read.
    for (int n = 1;; ++n) {
        const QByteArray xml = member(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(n));
        if (xml.isEmpty()) break;
        Sheet sheet;
        QXmlStreamReader r(xml);
        int row = 0, column = 0;
        bool shared = false;
        Cell cell;
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement()) {
                // A cell is stored at its closing tag, after its v was read; column 0, from a
                // reference without letters, is not stored.
                if (r.isEndElement() && r.name() == u"c" && column > 0) {
                    sheet.cells.insert(key(row, column), cell);
                    sheet.lastRow = qMax(sheet.lastRow, row);
                }
                continue;
            }
            if (r.name() == u"col") {
                const int from = r.attributes().value(QLatin1String("min")).toInt();
                const int to = r.attributes().value(QLatin1String("max")).toInt();
                for (int c = from; c <= to; ++c)
                    sheet.widths.insert(c, r.attributes().value(QLatin1String("width")).toDouble());
            } else if (r.name() == u"c") {
                splitReference(r.attributes().value(QLatin1String("r")), &row, &column);
                const QStringView t = r.attributes().value(QLatin1String("t"));
                // A missing s attribute reads as style 0, and an index past the styles gives an
                // unstyled cell.
                const Style style = styles.value(r.attributes().value(QLatin1String("s")).toInt());
                cell = Cell();
                cell.numberFormat = style.numberFormat;
                cell.bold = style.bold;
                cell.type = t == u"s" || t == u"str" || t == u"inlineStr" ? Cell::Text
                            : t == u"b"                                   ? Cell::Logical
                                                                          : Cell::Number;
                shared = t == u"s";
            } else if (r.name() == u"v") {
                const QString v = r.readElementText();
                // For a shared-string cell, a v of "3" becomes the fourth shared string, or stays
                // "3" when the table is shorter.
                cell.value = shared ? strings.value(v.toInt(), v) : v;
            }
        }
        m_sheets << sheet;
    }
    m_valid = !m_sheets.isEmpty();
}

Workbook::Cell Workbook::cell(int sheet, int row, int column) const {
    if (sheet < 1 || sheet > m_sheets.size()) return Cell();
    return m_sheets[sheet - 1].cells.value(key(row, column));
}

double Workbook::columnWidth(int sheet, int column) const {
    if (sheet < 1 || sheet > m_sheets.size()) return 0;
    return m_sheets[sheet - 1].widths.value(column);
}

int Workbook::lastRow(int sheet) const {
    return sheet < 1 || sheet > m_sheets.size() ? 0 : m_sheets[sheet - 1].lastRow;
}
