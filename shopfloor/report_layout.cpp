#include "shopfloor/report_layout.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QToolBar>
#include <map>
#include <memory>
#include <vector>

#include "data/Dataset.h"
#include "data/Decimal.h"
#include "ui/Display.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/XlsxBook.h"

namespace {

constexpr double kMarginMm = 10;
constexpr double kCellPad = 2;  // points between a column's edge and its text

std::function<void(const ReportLayout&, const Dataset&)> previewHook;

// Line heights in points, from the size of the detail font.
double lineHeight(ReportLine::Kind kind, int f) {
    switch (kind) {
        case ReportLine::Title:
            return f * 2.0 + 10;
        case ReportLine::PageHeader:
        case ReportLine::ColumnTitles:
        case ReportLine::PageFooter:
            return f * 1.6 + 4;
        case ReportLine::GroupHeader:
        case ReportLine::GroupFooter:
            return f * 1.6 + 2;
        case ReportLine::Summary:
            return f * 1.8 + 6;
        case ReportLine::Detail:
            break;
    }
    return f * 1.45;
}

// Figures of the detail lines and totals; money with its kopecks rounded as the server
// rounds them.
QString number(double v, int decimals) {
    if (decimals >= 0) return roundedText(v, decimals).replace(u'.', u',');
    QString t = QString::number(v, 'f', 3);
    if (t.startsWith(u'-') && t.toDouble() == 0) t.remove(0, 1);  // no "-0"
    return formatDecimalText(t);
}

// The report's columns bound to the dataset's fields once, before the rows are walked.
struct BoundColumn {
    int field = -1;
    bool numeric = false;
};

// Where the columns stand across the printable width, and the size of each column's font.
struct ColumnGeometry {
    std::vector<double> left, right;
    std::vector<int> fontSize;
};

// The pages with the columns they were laid out for.
struct LaidOut {
    QList<ReportPage> pages;
    ColumnGeometry columns;
};

int linesOf(const ReportLine& line) {
    if (line.kind != ReportLine::Detail) return 1;
    int n = 1;
    for (const QString& c : line.cells) n = qMax(n, int(c.count(u'\n')) + 1);
    return n;
}

double heightOf(const ReportLine& line, int fontSize) {
    return lineHeight(line.kind, fontSize) * linesOf(line);
}

QSizeF printableOf(const QPageLayout& page) { return page.paintRect(QPageLayout::Point).size(); }

QFont reportFont(int pointSize, bool bold) {
    // The painter works in points, so the font's pixels are points.
    QFont f = QGuiApplication::font();
    f.setPixelSize(pointSize);
    f.setBold(bold);
    return f;
}

// Texts of one font turned into glyphs once: a report repeats the same few kinds, operations
// and figures thousands of times, and a whole line then goes out as one run of glyphs rather
// than a text per cell to be laid out again.
class Glyphs {
public:
    struct Shaped {
        QList<quint32> glyphs;
        QList<QPointF> positions;  // from the text's start at the baseline
        double width = 0;
        bool drawable = true;  // false: a character the font lacks; drawn as plain text
    };

    Glyphs(const QFont& font, QPaintDevice* device)
        : m_font(font), m_metrics(font, device), m_raw(QRawFont::fromFont(font)) {}

    const QFont& font() const { return m_font; }
    const QFontMetricsF& metrics() const { return m_metrics; }

    const Shaped& shape(const QString& text) {
        auto it = m_cache.constFind(text);
        if (it != m_cache.constEnd()) return *it;
        Shaped s;
        for (const QChar c : text)
            if (!m_raw.isValid() || c.isSurrogate() || !m_raw.supportsCharacter(c)) {
                s.drawable = false;
                break;
            }
        if (s.drawable) {
            s.glyphs = m_raw.glyphIndexesForString(text);
            const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(s.glyphs);
            double x = 0;
            for (const QPointF& a : advances) {
                s.positions.append(QPointF(x, 0));
                x += a.x();
            }
            s.width = x;
        } else {
            s.width = m_metrics.horizontalAdvance(text);
        }
        return *m_cache.insert(text, std::move(s));
    }

    // Glyphs collected along a line and drawn in one go.
    void add(const Shaped& s, QPointF at) {
        for (qsizetype i = 0; i < s.glyphs.size(); ++i) {
            m_lineGlyphs.append(s.glyphs[i]);
            m_linePositions.append(s.positions[i] + at);
        }
    }
    void flush(QPainter& p) {
        if (m_lineGlyphs.isEmpty()) return;
        QGlyphRun run;
        run.setRawFont(m_raw);
        run.setGlyphIndexes(m_lineGlyphs);
        run.setPositions(m_linePositions);
        p.drawGlyphRun(QPointF(0, 0), run);
        m_lineGlyphs.clear();
        m_linePositions.clear();
    }

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    QRawFont m_raw;
    QHash<QString, Shaped> m_cache;
    QList<quint32> m_lineGlyphs;
    QList<QPointF> m_linePositions;
};

// The widths of the columns across `width`. Each column has the share of the width its layout
// gives it and a least width: a column of figures its widest text, a column of texts its
// longest word (it wraps at the blanks). Columns below their least width take it from those
// above theirs, in proportion to what these have to spare. When the least widths add up to more
// than the page, the columns of figures get smaller fonts until they fit.
ColumnGeometry columnGeometry(const ReportLayout& layout, const std::vector<bool>& wraps,
                              const std::vector<double>& widest, const std::vector<double>& word,
                              double width) {
    const size_t n = size_t(layout.columns.size());
    const int fs = layout.fontSize;
    ColumnGeometry g;
    g.fontSize.assign(n, fs);
    double shares = 0;
    for (const ReportColumn& c : layout.columns) shares += qMax(0.0, c.width);
    std::vector<double> share(n), least(n);
    for (size_t c = 0; c < n; ++c)
        share[c] = shares > 0 ? width * qMax(0.0, layout.columns[int(c)].width) / shares : 0;
    // A little more than the texts measure: rounding of the glyphs' positions on the device.
    auto leastOf = [&](size_t c) {
        const double text = wraps[c] ? word[c] : widest[c];
        const double room = text * g.fontSize[c] / fs * 1.02 + 2 * kCellPad + 2;
        return wraps[c] ? qMin(room, share[c]) : room;
    };
    double total = 0;
    for (size_t c = 0; c < n; ++c) total += least[c] = leastOf(c);
    // Nothing else fits: the widest column of figures loses a point of its font, then again.
    while (total > width) {
        size_t widestColumn = n;
        for (size_t c = 0; c < n; ++c)
            if (!wraps[c] && g.fontSize[c] > 4 && least[c] > share[c] &&
                (widestColumn == n || least[c] > least[widestColumn]))
                widestColumn = c;
        if (widestColumn == n) break;
        --g.fontSize[widestColumn];
        total = 0;
        for (size_t c = 0; c < n; ++c) total += least[c] = leastOf(c);
    }
    std::vector<double> w(share);
    double missing = 0, spare = 0;
    for (size_t c = 0; c < n; ++c) {
        if (least[c] > share[c])
            missing += least[c] - share[c];
        else
            spare += share[c] - least[c];
    }
    for (size_t c = 0; c < n; ++c) {
        if (least[c] > share[c])
            w[c] = spare > 0
                       ? least[c] - (least[c] - share[c]) * qMax(0.0, missing - spare) / missing
                       : share[c];
        else if (spare > 0)
            w[c] = share[c] - (share[c] - least[c]) * qMin(1.0, missing / spare);
    }
    double x = 0;
    for (size_t c = 0; c < n; ++c) {
        g.left.push_back(x);
        x += w[c];
        g.right.push_back(x);
    }
    return g;
}

// The text broken at its blanks into lines no wider than `room`; a word wider than the room
// keeps a line of its own (and is cut when painted).
QString wrapped(Glyphs& g, const QString& text, double room) {
    if (g.shape(text).width <= room || !text.contains(u' ')) return text;
    QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    // "№ 12" stays on one line.
    for (qsizetype i = words.size() - 2; i >= 0; --i)
        if (words[i] == QStringLiteral("№")) words[i] += u' ' + words.takeAt(i + 1);
    QStringList lines;
    QString line;
    for (const QString& w : words) {
        const QString longer = line.isEmpty() ? w : line + u' ' + w;
        if (line.isEmpty() || g.shape(longer).width <= room) {
            line = longer;
        } else {
            lines << line;
            line = w;
        }
    }
    if (!line.isEmpty()) lines << line;
    return lines.join(u'\n');
}

// Paints the laid-out pages of one report on one device.
class PagePainter {
public:
    PagePainter(QPainter& p, const ReportLayout& layout, const ColumnGeometry& columns, QSizeF area)
        : m_p(p),
          m_layout(layout),
          m_columns(columns),
          m_area(area),
          m_plain(reportFont(layout.fontSize, false), p.device()),
          m_bold(reportFont(layout.fontSize, true), p.device()),
          m_title(reportFont(layout.fontSize + 3, true), p.device()),
          m_heading(reportFont(layout.fontSize + 1, false), p.device()) {}

    void paint(const ReportPage& page) {
        const int fs = m_layout.fontSize;
        const QPen rule(Qt::black, 0.5);
        double y = 0;
        for (const ReportLine& l : page) {
            const double h = heightOf(l, fs);
            switch (l.kind) {
                case ReportLine::Title:
                    text(m_title, y, h, 0, m_area.width(), l.caption);
                    break;
                case ReportLine::PageHeader:
                    text(m_heading, y, h, 0, m_area.width(), l.caption);
                    break;
                case ReportLine::ColumnTitles:
                    row(true, y, h, l.cells);
                    m_p.setPen(rule);
                    m_p.drawLine(QPointF(0, y + h - 1), QPointF(m_area.width(), y + h - 1));
                    m_p.setPen(Qt::black);
                    break;
                case ReportLine::GroupHeader:
                    text(m_bold, y, h, kCellPad + 8.0 * l.level, m_area.width(), l.caption);
                    break;
                case ReportLine::Detail:
                    row(false, y, h, l.cells);
                    break;
                case ReportLine::GroupFooter:
                case ReportLine::Summary: {
                    const double from = l.kind == ReportLine::Summary ? 0 : 8.0 * l.level;
                    m_p.setPen(rule);
                    m_p.drawLine(QPointF(from, y + 1), QPointF(m_area.width(), y + 1));
                    m_p.setPen(Qt::black);
                    row(true, y, h, l.cells);
                    // The caption stays left of the first figure printed under a column.
                    double until = m_area.width();
                    for (int c = 0; c < l.cells.size() && c < int(m_columns.left.size()); ++c)
                        if (!l.cells[c].isEmpty()) {
                            until = m_columns.left[size_t(c)];
                            break;
                        }
                    text(m_bold, y, h, from + kCellPad, until, l.caption);
                    break;
                }
                case ReportLine::PageFooter: {
                    const Glyphs::Shaped& s = m_plain.shape(l.caption);
                    const double left = (m_area.width() - s.width) / 2;
                    text(m_plain, m_area.height() - h, h, left, m_area.width(), l.caption);
                    break;
                }
            }
            if (l.kind != ReportLine::PageFooter) y += h;
        }
    }

private:
    static double baseline(const Glyphs& g, double top, double h) {
        return top + (h + g.metrics().ascent() - g.metrics().descent()) / 2;
    }

    // The glyphs of a column whose font was made smaller to hold its figures.
    Glyphs& glyphs(int size, bool bold) {
        if (size == m_layout.fontSize) return bold ? m_bold : m_plain;
        std::unique_ptr<Glyphs>& g = m_smaller[{size, bold}];
        if (!g) g = std::make_unique<Glyphs>(reportFont(size, bold), m_p.device());
        return *g;
    }

    // The text as it fits between left and right, cut with an ellipsis when it does not.
    const Glyphs::Shaped* fitted(Glyphs& g, const QString& text, double room) {
        if (text.isEmpty() || room <= 0) return nullptr;
        const Glyphs::Shaped* s = &g.shape(text);
        if (s->width > room) s = &g.shape(g.metrics().elidedText(text, Qt::ElideRight, room));
        return s;
    }

    void place(Glyphs& g, const Glyphs::Shaped& s, const QString& text, QPointF at) {
        if (s.drawable) {
            g.add(s, at);
            return;
        }
        m_p.setFont(g.font());
        m_p.drawText(at, text);
    }

    void text(Glyphs& g, double top, double h, double left, double right, const QString& t) {
        const Glyphs::Shaped* s = fitted(g, t, right - left);
        if (!s) return;
        // An elided text is drawn as plain text when the font lacks some of it.
        place(g, *s, g.metrics().elidedText(t, Qt::ElideRight, right - left),
              QPointF(left, baseline(g, top, h)));
        g.flush(m_p);
    }

    void cell(Glyphs& g, double base, size_t c, const QString& t) {
        const double left = m_columns.left[c], right = m_columns.right[c];
        const double room = right - left - 2 * kCellPad;
        const Glyphs::Shaped* s = fitted(g, t, room);
        if (!s) return;
        const Qt::Alignment a = m_layout.columns[int(c)].align;
        double at = left + kCellPad;
        if (a & Qt::AlignRight)
            at = right - kCellPad - s->width;
        else if (a & Qt::AlignHCenter)
            at = (left + right - s->width) / 2;
        place(g, *s, s->drawable ? QString() : g.metrics().elidedText(t, Qt::ElideRight, room),
              QPointF(at, base));
    }

    // Titles and totals take one line of their height; detail cells one line of the detail
    // height for each line a wrapped text has.
    void row(bool bold, double top, double h, const QStringList& cells) {
        const double lineH = bold ? h : lineHeight(ReportLine::Detail, m_layout.fontSize);
        const int n = qMin(int(cells.size()), int(m_columns.left.size()));
        bool smaller = false;
        for (int c = 0; c < n; ++c) {
            const int size = m_columns.fontSize[size_t(c)];
            smaller = smaller || size != m_layout.fontSize;
            Glyphs& g = glyphs(size, bold);
            const QString& t = cells[c];
            if (!t.contains(u'\n')) {
                cell(g, baseline(g, top, lineH), size_t(c), t);
                continue;
            }
            const QStringList lines = t.split(u'\n');
            for (int k = 0; k < lines.size(); ++k)
                cell(g, baseline(g, top + k * lineH, lineH), size_t(c), lines[k]);
        }
        (bold ? m_bold : m_plain).flush(m_p);
        if (smaller)
            for (auto& [key, g] : m_smaller) g->flush(m_p);
    }

    QPainter& m_p;
    const ReportLayout& m_layout;
    const ColumnGeometry& m_columns;
    const QSizeF m_area;
    Glyphs m_plain, m_bold, m_title, m_heading;
    std::map<std::pair<int, bool>, std::unique_ptr<Glyphs>> m_smaller;
};

// Paints the pages onto a device already begun by the painter; `next` starts a new page.
void paintPages(QPainter& p, const ReportLayout& layout, const LaidOut& report, QSizeF area,
                double scale, const std::function<void()>& next) {
    p.save();
    p.scale(scale, scale);
    PagePainter painter(p, layout, report.columns, area);
    p.restore();
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0) next();
        p.save();
        p.scale(scale, scale);
        painter.paint(report.pages[i]);
        p.restore();
    }
}

LaidOut layOut(const ReportLayout& layout, const Dataset& rows, QSizeF printable) {
    const int columnCount = int(layout.columns.size());
    const int levels = int(layout.groups.size());
    const int fs = layout.fontSize;

    std::vector<BoundColumn> bound;
    bound.resize(size_t(columnCount));
    for (int c = 0; c < columnCount; ++c) {
        const ReportColumn& col = layout.columns[c];
        if (col.text || col.field.isEmpty()) continue;
        bound[size_t(c)].field = rows.fieldIndex(col.field);
        if (bound[size_t(c)].field >= 0)
            bound[size_t(c)].numeric = isNumericColumn(rows, bound[size_t(c)].field);
    }

    // Every field some footer adds up, summed per group level and for the whole report
    // (the last slot).
    QStringList summed;
    auto collect = [&](const ReportFooter& f) {
        for (const ReportTotal& t : f.totals)
            for (const QString& field : t.fields)
                if (!summed.contains(field.toLower())) summed << field.toLower();
    };
    for (const ReportGroup& g : layout.groups) collect(g.footer);
    collect(layout.summary);
    std::vector<int> summedColumns;
    for (const QString& field : std::as_const(summed))
        summedColumns.push_back(rows.fieldIndex(field));
    std::vector<std::vector<double>> sums(size_t(levels + 1),
                                          std::vector<double>(summedColumns.size(), 0.0));

    auto footerLine = [&](ReportLine::Kind kind, int level, const ReportFooter& f,
                          const std::vector<double>& s) {
        ReportLine out{kind, level, f.caption, QStringList()};
        QStringList cells(columnCount);
        for (const ReportTotal& t : f.totals) {
            double v = 0;
            for (const QString& field : t.fields) v += s[size_t(summed.indexOf(field.toLower()))];
            const QString text = number(v, t.decimals);
            if (t.column >= 0 && t.column < columnCount)
                cells[t.column] = text;
            else
                out.caption += (out.caption.isEmpty() ? QString() : QStringLiteral("  ")) +
                               (t.caption.isEmpty() ? text : t.caption + u' ' + text);
        }
        out.cells = cells;
        return out;
    };

    // The lines below the headings of the pages, before they are split into pages.
    std::vector<ReportLine> body;
    QStringList current(levels);
    const int n = rows.recordCount();
    body.reserve(size_t(n) + 16);
    for (int r = 0; r < n; ++r) {
        QStringList keys(levels);
        int changed = levels;
        for (int g = 0; g < levels; ++g) {
            keys[g] = layout.groups[g].key ? layout.groups[g].key(rows, r) : QString();
            if (changed == levels && (r == 0 || keys[g] != current[g])) changed = g;
        }
        if (r > 0)
            for (int g = levels - 1; g >= changed; --g) {
                if (!layout.groups[g].footer.isEmpty())
                    body.push_back(footerLine(ReportLine::GroupFooter, g, layout.groups[g].footer,
                                              sums[size_t(g)]));
                std::fill(sums[size_t(g)].begin(), sums[size_t(g)].end(), 0.0);
            }
        for (int g = changed; g < levels; ++g) {
            current[g] = keys[g];
            const QString header =
                layout.groups[g].header ? layout.groups[g].header(rows, r) : keys[g];
            body.push_back(ReportLine{ReportLine::GroupHeader, g, header, {}});
        }

        QStringList cells(columnCount);
        for (int c = 0; c < columnCount; ++c) {
            const ReportColumn& col = layout.columns[c];
            if (col.text) {
                cells[c] = col.text(rows, r);
                continue;
            }
            const BoundColumn& b = bound[size_t(c)];
            if (b.field < 0 || rows.isNull(r, b.field)) continue;
            cells[c] = b.numeric && col.decimals >= 0
                           ? number(rows.number(r, b.field), col.decimals)
                           : formatCell(rows, r, b.field);
        }
        body.push_back(ReportLine{ReportLine::Detail, levels, QString(), cells});

        for (size_t i = 0; i < summedColumns.size(); ++i) {
            if (summedColumns[i] < 0 || rows.isNull(r, summedColumns[i])) continue;
            const double v = rows.number(r, summedColumns[i]);
            for (auto& level : sums) level[i] += v;
        }
    }
    if (n > 0)
        for (int g = levels - 1; g >= 0; --g)
            if (!layout.groups[g].footer.isEmpty())
                body.push_back(footerLine(ReportLine::GroupFooter, g, layout.groups[g].footer,
                                          sums[size_t(g)]));
    if (!layout.summary.isEmpty())
        body.push_back(footerLine(ReportLine::Summary, 0, layout.summary, sums[size_t(levels)]));

    // The columns measured on everything they will hold, in the fonts it is printed in.
    Glyphs plain(reportFont(fs, false), nullptr), bold(reportFont(fs, true), nullptr);
    std::vector<bool> wraps(static_cast<size_t>(columnCount));
    std::vector<double> widest(size_t(columnCount), 0.0), word(size_t(columnCount), 0.0);
    for (int c = 0; c < columnCount; ++c) {
        const ReportColumn& col = layout.columns[c];
        wraps[size_t(c)] =
            !(col.align & (Qt::AlignRight | Qt::AlignHCenter)) && !bound[size_t(c)].numeric;
    }
    std::vector<QSet<QString>> split(static_cast<size_t>(columnCount));  // texts measured by word
    auto measure = [&](Glyphs& g, const QStringList& cells) {
        for (int c = 0; c < columnCount && c < cells.size(); ++c) {
            const QString& t = cells[c];
            if (t.isEmpty()) continue;
            const size_t i = size_t(c);
            if (!wraps[i]) {
                widest[i] = qMax(widest[i], g.shape(t).width);
            } else if (g.shape(t).width > word[i] && !split[i].contains(t)) {
                split[i].insert(t);
                for (const QString& w : t.split(u' ', Qt::SkipEmptyParts))
                    word[i] = qMax(word[i], g.shape(w).width);
            }
        }
    };
    QStringList titles;
    for (const ReportColumn& c : layout.columns) titles << c.title;
    measure(bold, titles);
    for (const ReportLine& l : body)
        if (l.kind == ReportLine::Detail)
            measure(plain, l.cells);
        else if (l.kind != ReportLine::GroupHeader)
            measure(bold, l.cells);

    LaidOut out;
    out.columns = columnGeometry(layout, wraps, widest, word, printable.width());
    for (ReportLine& l : body)
        if (l.kind == ReportLine::Detail)
            for (int c = 0; c < columnCount && c < l.cells.size(); ++c)
                if (wraps[size_t(c)] && !l.cells[c].isEmpty())
                    l.cells[c] = wrapped(
                        plain, l.cells[c],
                        out.columns.right[size_t(c)] - out.columns.left[size_t(c)] - 2 * kCellPad);

    // Pages: the title on the first, the page header and the column titles on every one, and
    // the headers of the groups that go on over the break.
    QList<ReportPage>& pages = out.pages;
    const double bottom = printable.height() - lineHeight(ReportLine::PageFooter, fs);
    double y = 0;
    auto put = [&](ReportLine line) {
        y += heightOf(line, fs);
        pages.last().append(std::move(line));
    };
    auto startPage = [&] {
        pages.append(ReportPage());
        y = 0;
        if (pages.size() == 1 && !layout.title.isEmpty())
            put(ReportLine{ReportLine::Title, 0, layout.title, {}});
        if (!layout.pageHeader.isEmpty())
            put(ReportLine{ReportLine::PageHeader, 0, layout.pageHeader, {}});
        put(ReportLine{ReportLine::ColumnTitles, 0, QString(), titles});
    };
    startPage();
    bool filled = false;                        // the page holds more than its headings
    std::vector<int> open(size_t(levels), -1);  // the header line of each open group
    for (size_t i = 0; i < body.size(); ++i) {
        const ReportLine& l = body[i];
        const double h = heightOf(l, fs);
        // A header never ends a page: the headers under it and the first row go with it.
        double keep = 0;
        if (l.kind == ReportLine::GroupHeader)
            for (size_t j = i + 1; j < body.size(); ++j) {
                keep += heightOf(body[j], fs);
                if (body[j].kind != ReportLine::GroupHeader) break;
            }
        if (filled && y + h + keep > bottom) {
            startPage();
            const int until = l.kind == ReportLine::GroupHeader ? l.level : levels;
            for (int g = 0; g < until; ++g)
                if (open[size_t(g)] >= 0) {
                    ReportLine again = body[size_t(open[size_t(g)])];
                    again.repeated = true;
                    put(std::move(again));
                }
        }
        if (l.kind == ReportLine::GroupHeader) {
            open[size_t(l.level)] = int(i);
            for (int g = l.level + 1; g < levels; ++g) open[size_t(g)] = -1;
        } else if (l.kind == ReportLine::GroupFooter) {
            open[size_t(l.level)] = -1;
        }
        put(l);
        filled = true;
    }
    for (int p = 0; p < pages.size(); ++p)
        pages[p].append(ReportLine{ReportLine::PageFooter,
                                   0,
                                   QStringLiteral("Стр. %1 из %2").arg(p + 1).arg(pages.size()),
                                   {}});
    return out;
}

std::function<QString(const QString&)> pdfPathHook;

QString documentName(const ReportLayout& layout) {
    return (layout.documentName.isEmpty() ? layout.title : layout.documentName).trimmed();
}

}  // namespace

ReportGroup ReportGroup::byField(const QString& field, ReportFooter footer) {
    auto value = [field](const Dataset& ds, int row) {
        const int c = ds.fieldIndex(field);
        return c < 0 ? QString() : formatCell(ds, row, c);
    };
    return ReportGroup{value, value, std::move(footer)};
}

QPageLayout ReportLayout::pageLayout() const {
    return QPageLayout(QPageSize(pageSize), orientation,
                       QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                       QPageLayout::Millimeter);
}

QList<ReportPage> layOutReport(const ReportLayout& layout, const Dataset& rows, QSizeF printable) {
    if (printable.isEmpty()) printable = printableOf(layout.pageLayout());
    return layOut(layout, rows, printable).pages;
}

int renderReportPdf(const ReportLayout& layout, const Dataset& rows, const QString& path) {
    QPdfWriter writer(path);
    writer.setPageLayout(layout.pageLayout());
    writer.setResolution(300);
    writer.setTitle(documentName(layout));
    const QSizeF area = printableOf(writer.pageLayout());
    const LaidOut report = layOut(layout, rows, area);
    QPainter p;
    if (!p.begin(&writer)) return -1;
    paintPages(p, layout, report, area, writer.resolution() / 72.0, [&] { writer.newPage(); });
    if (!p.end()) return -1;
    return int(report.pages.size());
}

void setReportPreviewHook(std::function<void(const ReportLayout&, const Dataset&)> hook) {
    previewHook = std::move(hook);
}

void setPdfPathHook(std::function<QString(const QString&)> hook) { pdfPathHook = std::move(hook); }

void saveReportPdf(const ReportLayout& layout, const Dataset& rows, QWidget* parent) {
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]"));
    QString name = documentName(layout);
    name.replace(unsafe, QStringLiteral("_"));
    if (name.isEmpty()) name = QStringLiteral("Отчет");
    const QString offered =
        QDir(workbooks::documentsFolder()).filePath(name + QStringLiteral(".pdf"));
    const QString path =
        pdfPathHook ? pdfPathHook(offered)
                    : QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить в PDF"),
                                                   offered, QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) return;
    if (renderReportPdf(layout, rows, path) < 0)
        Messages::error(
            QStringLiteral("Не удалось сохранить файл %1").arg(QDir::toNativeSeparators(path)));
    else
        Messages::info(
            QStringLiteral("Отчет сохранен в файл %1").arg(QDir::toNativeSeparators(path)));
}

void showReportPreview(const ReportLayout& layout, const Dataset& rows, QWidget* parent) {
    if (previewHook) {
        previewHook(layout, rows);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout.pageLayout());
    printer.setDocName(documentName(layout));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(documentName(layout));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* target) {
                         const QSizeF area = printableOf(target->pageLayout());
                         const LaidOut report = layOut(layout, rows, area);
                         QPainter p(target);
                         paintPages(p, layout, report, area, target->resolution() / 72.0,
                                    [&] { target->newPage(); });
                     });
    if (QToolBar* tools = preview.findChild<QToolBar*>()) {
        tools->addSeparator();
        QAction* save = tools->addAction(QStringLiteral("Сохранить в PDF"));
        onTriggered(save, &preview, [&] { saveReportPdf(layout, rows, &preview); });
    }
    preview.exec();
}
