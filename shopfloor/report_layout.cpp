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
#include <QToolBar>
#include <vector>

#include "data/Dataset.h"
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

QString number(double v, int decimals) {
    QString t = QString::number(v, 'f', decimals >= 0 ? decimals : 3);
    if (t.startsWith(u'-') && t.toDouble() == 0) t.remove(0, 1);  // no "-0,00"
    return decimals >= 0 ? t.replace(u'.', u',') : formatDecimalText(t);
}

// The report's columns bound to the dataset's fields once, before the rows are walked.
struct BoundColumn {
    int field = -1;
    bool numeric = false;
};

class Paginator {
public:
    Paginator(const ReportLayout& layout, QSizeF printable)
        : m_layout(layout),
          m_bottom(printable.height() - lineHeight(ReportLine::PageFooter, layout.fontSize)) {}

    void start() { startPage(); }
    // A line that must not be the last one of a page takes `keep` points of what follows.
    void add(ReportLine line, double keep = 0) {
        const double h = lineHeight(line.kind, m_layout.fontSize);
        if (m_y + h + keep > m_bottom && m_body) {
            finishPage();
            startPage();
        }
        m_y += h;
        m_pages.last().append(std::move(line));
        m_body = true;
    }
    QList<ReportPage> finish() {
        finishPage();
        return std::move(m_pages);
    }

private:
    void startPage() {
        m_pages.append(ReportPage());
        m_y = 0;
        m_body = false;
        ReportPage& page = m_pages.last();
        auto put = [&](ReportLine line) {
            m_y += lineHeight(line.kind, m_layout.fontSize);
            page.append(std::move(line));
        };
        if (m_pages.size() == 1 && !m_layout.title.isEmpty())
            put(ReportLine{ReportLine::Title, 0, m_layout.title, {}});
        if (!m_layout.pageHeader.isEmpty())
            put(ReportLine{ReportLine::PageHeader, 0, m_layout.pageHeader, {}});
        QStringList titles;
        for (const ReportColumn& c : m_layout.columns) titles << c.title;
        put(ReportLine{ReportLine::ColumnTitles, 0, QString(), titles});
    }
    void finishPage() {
        m_pages.last().append(
            ReportLine{ReportLine::PageFooter, 0, QString::number(m_pages.size()), {}});
    }

    const ReportLayout& m_layout;
    const double m_bottom;
    QList<ReportPage> m_pages;
    double m_y = 0;
    bool m_body = false;  // the page holds more than its headings
};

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

// Paints the laid-out pages of one report on one device.
class PagePainter {
public:
    PagePainter(QPainter& p, const ReportLayout& layout, QSizeF area)
        : m_p(p),
          m_layout(layout),
          m_area(area),
          m_plain(reportFont(layout.fontSize, false), p.device()),
          m_bold(reportFont(layout.fontSize, true), p.device()),
          m_title(reportFont(layout.fontSize + 3, true), p.device()),
          m_heading(reportFont(layout.fontSize + 1, false), p.device()) {
        // Column edges across the printable width.
        double shares = 0;
        for (const ReportColumn& c : layout.columns) shares += qMax(0.0, c.width);
        double x = 0;
        for (const ReportColumn& c : layout.columns) {
            m_left.push_back(x);
            x += shares > 0 ? area.width() * qMax(0.0, c.width) / shares : 0;
            m_right.push_back(x);
        }
    }

    void paint(const ReportPage& page) {
        const int fs = m_layout.fontSize;
        const QPen rule(Qt::black, 0.5);
        double y = 0;
        for (const ReportLine& l : page) {
            const double h = lineHeight(l.kind, fs);
            switch (l.kind) {
                case ReportLine::Title:
                    text(m_title, y, h, 0, m_area.width(), l.caption);
                    break;
                case ReportLine::PageHeader:
                    text(m_heading, y, h, 0, m_area.width(), l.caption);
                    break;
                case ReportLine::ColumnTitles:
                    row(m_bold, y, h, l.cells);
                    m_p.setPen(rule);
                    m_p.drawLine(QPointF(0, y + h - 1), QPointF(m_area.width(), y + h - 1));
                    m_p.setPen(Qt::black);
                    break;
                case ReportLine::GroupHeader:
                    text(m_bold, y, h, kCellPad + 8.0 * l.level, m_area.width(), l.caption);
                    break;
                case ReportLine::Detail:
                    row(m_plain, y, h, l.cells);
                    break;
                case ReportLine::GroupFooter:
                case ReportLine::Summary: {
                    const double from = l.kind == ReportLine::Summary ? 0 : 8.0 * l.level;
                    m_p.setPen(rule);
                    m_p.drawLine(QPointF(from, y + 1), QPointF(m_area.width(), y + 1));
                    m_p.setPen(Qt::black);
                    row(m_bold, y, h, l.cells);
                    // The caption stays left of the first figure printed under a column.
                    double until = m_area.width();
                    for (int c = 0; c < l.cells.size() && c < int(m_left.size()); ++c)
                        if (!l.cells[c].isEmpty()) {
                            until = m_left[size_t(c)];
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

    void row(Glyphs& g, double top, double h, const QStringList& cells) {
        const double base = baseline(g, top, h);
        const int n = qMin(int(cells.size()), int(m_layout.columns.size()));
        for (int c = 0; c < n; ++c) {
            const double left = m_left[size_t(c)], right = m_right[size_t(c)];
            const Glyphs::Shaped* s = fitted(g, cells[c], right - left - 2 * kCellPad);
            if (!s) continue;
            const Qt::Alignment a = m_layout.columns[c].align;
            double at = left + kCellPad;
            if (a & Qt::AlignRight)
                at = right - kCellPad - s->width;
            else if (a & Qt::AlignHCenter)
                at = (left + right - s->width) / 2;
            place(g, *s,
                  s->drawable ? QString()
                              : g.metrics().elidedText(cells[c], Qt::ElideRight,
                                                       right - left - 2 * kCellPad),
                  QPointF(at, base));
        }
        g.flush(m_p);
    }

    QPainter& m_p;
    const ReportLayout& m_layout;
    const QSizeF m_area;
    Glyphs m_plain, m_bold, m_title, m_heading;
    std::vector<double> m_left, m_right;
};

// Paints the pages onto a device already begun by the painter; `next` starts a new page.
void paintPages(QPainter& p, const ReportLayout& layout, const QList<ReportPage>& pages,
                QSizeF area, double scale, const std::function<void()>& next) {
    p.save();
    p.scale(scale, scale);
    PagePainter painter(p, layout, area);
    p.restore();
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0) next();
        p.save();
        p.scale(scale, scale);
        painter.paint(pages[i]);
        p.restore();
    }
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
    const int columnCount = int(layout.columns.size());
    const int levels = int(layout.groups.size());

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

    Paginator pages(layout, printable);
    pages.start();
    const double detailHeight = lineHeight(ReportLine::Detail, layout.fontSize);
    QStringList current(levels);
    const int n = rows.recordCount();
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
                    pages.add(footerLine(ReportLine::GroupFooter, g, layout.groups[g].footer,
                                         sums[size_t(g)]));
                std::fill(sums[size_t(g)].begin(), sums[size_t(g)].end(), 0.0);
            }
        for (int g = changed; g < levels; ++g) {
            current[g] = keys[g];
            const QString header =
                layout.groups[g].header ? layout.groups[g].header(rows, r) : keys[g];
            // A header never ends a page: its first row goes with it.
            pages.add(ReportLine{ReportLine::GroupHeader, g, header, {}},
                      detailHeight +
                          (levels - g - 1) * lineHeight(ReportLine::GroupHeader, layout.fontSize));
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
        pages.add(ReportLine{ReportLine::Detail, levels, QString(), cells});

        for (size_t i = 0; i < summedColumns.size(); ++i) {
            if (summedColumns[i] < 0 || rows.isNull(r, summedColumns[i])) continue;
            const double v = rows.number(r, summedColumns[i]);
            for (auto& level : sums) level[i] += v;
        }
    }
    if (n > 0)
        for (int g = levels - 1; g >= 0; --g)
            if (!layout.groups[g].footer.isEmpty())
                pages.add(footerLine(ReportLine::GroupFooter, g, layout.groups[g].footer,
                                     sums[size_t(g)]));
    if (!layout.summary.isEmpty())
        pages.add(footerLine(ReportLine::Summary, 0, layout.summary, sums[size_t(levels)]));
    return pages.finish();
}

int renderReportPdf(const ReportLayout& layout, const Dataset& rows, const QString& path) {
    QPdfWriter writer(path);
    writer.setPageLayout(layout.pageLayout());
    writer.setResolution(300);
    writer.setTitle(layout.title.trimmed());
    const QSizeF area = printableOf(writer.pageLayout());
    const QList<ReportPage> pages = layOutReport(layout, rows, area);
    QPainter p;
    if (!p.begin(&writer)) return -1;
    paintPages(p, layout, pages, area, writer.resolution() / 72.0, [&] { writer.newPage(); });
    if (!p.end()) return -1;
    return int(pages.size());
}

void setReportPreviewHook(std::function<void(const ReportLayout&, const Dataset&)> hook) {
    previewHook = std::move(hook);
}

void showReportPreview(const ReportLayout& layout, const Dataset& rows, QWidget* parent) {
    if (previewHook) {
        previewHook(layout, rows);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout.pageLayout());
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(layout.title.trimmed());
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* target) {
                         const QSizeF area = printableOf(target->pageLayout());
                         const QList<ReportPage> pages = layOutReport(layout, rows, area);
                         QPainter p(target);
                         paintPages(p, layout, pages, area, target->resolution() / 72.0,
                                    [&] { target->newPage(); });
                     });
    if (QToolBar* tools = preview.findChild<QToolBar*>()) {
        tools->addSeparator();
        QAction* save = tools->addAction(QStringLiteral("Сохранить в PDF"));
        onTriggered(save, &preview, [&] {
            static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]"));
            QString name = layout.title.trimmed();
            name.replace(unsafe, QStringLiteral("_"));
            const QString path = QFileDialog::getSaveFileName(
                &preview, QStringLiteral("Сохранить в PDF"),
                QDir(workbooks::documentsFolder()).filePath(name + QStringLiteral(".pdf")),
                QStringLiteral("PDF (*.pdf)"));
            if (path.isEmpty()) return;
            if (renderReportPdf(layout, rows, path) < 0)
                Messages::error(QStringLiteral("Не удалось сохранить файл %1")
                                    .arg(QDir::toNativeSeparators(path)));
        });
    }
    preview.exec();
}
