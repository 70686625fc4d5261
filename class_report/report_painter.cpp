// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_report/report_painter.h"

#include "class_report/paper_chart.h"
#include "sheets/sheet_painter.h"

#include <QPagedPaintDevice>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <optional>
#include <utility>

namespace class_report {

namespace {

using class_records::ChildReport;

// Drawn for A4 with 15 mm margins; all lengths below are millimetres inside them.
constexpr double Margin = 15;
// 210 - 30 = 180 mm across, and 297 - 30 = 267 mm down for the height.
constexpr double Width = 210 - 2 * Margin;
constexpr double Height = 297 - 2 * Margin;
constexpr double ChartHeight = 85;

const QColor Ink(0x00, 0x00, 0x00);
const QColor Rule(0x90, 0x90, 0x90);
const QColor Grey(0x70, 0x70, 0x70);
// This and the next two colour the legend's squares. paintPaperChart is handed no colours, so a
// change here does not reach the chart, and the two have to be kept in step.
const QColor TimeColour(0x1E, 0x5A, 0xC8);
const QColor ScoreColour(0xA6, 0xCC, 0xA6);
const QColor BestColour(0xE6, 0x3C, 0x1E);

QString dateText(QDate day) { return day.toString(QStringLiteral("yyyy/M/d")); }

// A mode without a best time gets a dash, so its row still appears in the table; a best time set
// on paper has the paper mark added in brackets.
QString bestText(const class_records::ModeBest &best)
{
    if (!best.best)
        return QStringLiteral("—");
    QString text = records::durationText(best.best->ms);
    if (best.best->onPaper)
        text += QStringLiteral("（%1）").arg(class_records::paperMark());
    return text;
}

// Lays out one child's page from top to bottom in millimetres and converts to painter units at the
// moment of drawing. Nothing is carried from page to page except the painter's font and pen, so
// text is preceded by a setFont() that suits it.
class PagePainter {
public:
    PagePainter(QPainter &painter, double unitsPerMm) : m_painter(painter), m_unitsPerMm(unitsPerMm) {}

    // y runs down the page and nothing here breaks to a second one, so the rows have to fit above
    // the footer at 261 mm. The table of best times starts at 145 mm; with 6 modes the missed
    // facts start at 145 + 42 + 5 + 9 = 201 mm, which leaves room for 8 rows of 7 mm, or 16 facts.
    void paint(const ChildReport &report)
    {
        double y = 0;
        setFont(18, true, Ink);
        text(rect(0, y, Width, 10), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("%1の けいさん きろく").arg(report.term.name));
        setFont(10, false, Grey);
        text(rect(0, y, Width, 10), Qt::AlignRight | Qt::AlignVCenter,
             QStringLiteral("%1 〜 %2").arg(dateText(report.term.first), dateText(report.term.last)));
        y += 14;

        setFont(14, false, Ink);
        text(rect(0, y, 40, 9), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("出席番号 %1").arg(report.pupil.number));
        // A long name (40 characters are allowed) is set smaller, whole, rather than run off the page.
        const QString name = report.pupil.name + QStringLiteral(" さん");
        const QRectF nameBox = rect(40, y, Width - 40, 9);
        setFont(16, true, Ink);
        // Measured against the painter's own device, so the width is in the same units as nameBox;
        // metrics for the screen would give another scale.
        const double nameWidth = QFontMetricsF(m_painter.font(), m_painter.device()).horizontalAdvance(name);
        // The size shrinks in proportion, with 2% to spare as text widths do not scale exactly: a
        // name 200 mm wide in the 140 mm box is set at 16 * 140 / 200 * 0.98, about 11 points.
        if (nameWidth > nameBox.width())
            setFont(16 * nameBox.width() / nameWidth * 0.98, true, Ink);
        text(nameBox, Qt::AlignLeft | Qt::AlignVCenter, name);
        y += 10;
        rule(y);
        y += 6;

        y = heading(y, QStringLiteral("タイムの うつりかわり（%1）").arg(class_records::modeName(report.chartMode)));
        paintPaperChart(m_painter, rect(0, y, Width, ChartHeight), m_unitsPerMm,
                        records::chartData(report.chartDays));
        y += ChartHeight + 2;
        legend(y);
        y += 10;

        y = heading(y, QStringLiteral("いちばん はやい タイム"));
        setFont(11, false, Ink);
        for (const class_records::ModeBest &best : report.bests) {
            text(rect(4, y, 60, 7), Qt::AlignLeft | Qt::AlignVCenter, class_records::modeName(best.mode));
            text(rect(64, y, 30, 7), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1 かい").arg(best.drills));
            text(rect(104, y, 70, 7), Qt::AlignLeft | Qt::AlignVCenter, bestText(best));
            y += 7;
        }
        y += 5;

        y = heading(y, QStringLiteral("よく まちがえた もんだい"));
        setFont(11, false, Ink);
        if (report.mostMissed.isEmpty())
            text(rect(4, y, Width, 7), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ありません"));
        for (qsizetype i = 0; i < report.mostMissed.size(); ++i) {
            const class_records::MissedFact &missed = report.mostMissed[i];
            // Facts fill the two columns row by row: 0 goes left, 1 right, 2 left on the next row.
            // Fact 3 gets column = 90 and i / 2 = 1, so it stands at x = 94 mm, 7 mm below the
            // first row.
            const double column = i % 2 ? Width / 2 : 0;
            text(rect(4 + column, y + (i / 2) * 7, Width / 2 - 4, 7), Qt::AlignLeft | Qt::AlignVCenter,
                 QStringLiteral("%1（%2 かい）").arg(records::factText(missed.operation, missed.fact)).arg(missed.times));
        }

        // The footer is placed from the page's height, not from y, so it stays put however long
        // the lists are.
        setFont(8, false, Grey);
        text(rect(0, Height - 6, Width, 6), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Pelmora"));
    }

private:
    QRectF rect(double x, double y, double width, double height) const
    {
        return QRectF(units(x), units(y), units(width), units(height));
    }
    double units(double mm) const { return mm * m_unitsPerMm; }

    // Sets the pen as well as the font, which is what brings back a text colour after rule() has
    // left its own pen behind.
    void setFont(double points, bool bold, const QColor &colour)
    {
        QFont font(QString::fromLatin1(sheets::SheetFace));
        font.setPointSizeF(points);
        font.setBold(bold);
        m_painter.setFont(font);
        m_painter.setPen(colour);
    }

    void text(const QRectF &box, int alignment, const QString &text) { m_painter.drawText(box, alignment, text); }

    void rule(double y)
    {
        m_painter.setPen(QPen(Rule, units(0.3)));
        m_painter.drawLine(QPointF(0, units(y)), QPointF(units(Width), units(y)));
    }

    // A section's title; returns where its content begins.
    double heading(double y, const QString &title)
    {
        // The title's bold font stays set on return, so a caller sets its own before drawing the
        // section's content.
        setFont(12, true, Ink);
        text(rect(0, y, Width, 7), Qt::AlignLeft | Qt::AlignVCenter, title);
        return y + 9;
    }

    // What the chart's colours stand for.
    void legend(double y)
    {
        const std::pair<QString, QColor> keys[] = {{QStringLiteral("タイム"), TimeColour},
                                                   {QStringLiteral("てん"), ScoreColour},
                                                   {QStringLiteral("ベスト"), BestColour}};
        double x = 0;
        setFont(9, false, Grey);
        for (const auto &[label, colour] : keys) {
            m_painter.fillRect(rect(x, y + 1.5, 3, 3), colour);
            m_painter.setPen(Grey);
            const QRectF box = rect(x + 4, y, 70, 6);
            QRectF used;
            // drawText reports the space the label took, in painter units, hence the division
            // below. A label 12 mm wide moves the next key on by 4 + 12 + 6 = 22 mm.
            m_painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, label, &used);
            x += 4 + used.width() / m_unitsPerMm + 6;
        }
    }

    QPainter &m_painter;
    double m_unitsPerMm;
};

} // namespace

QPageLayout reportPageLayout()
{
    // On A4 these margins leave the 180 by 267 mm that the page is drawn for, so the scale in
    // ReportPages stays at about 1.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(Margin, Margin, Margin, Margin),
                       QPageLayout::Millimeter);
}

// What lasts from one page to the next. page refers to painter and so is declared after it:
// members are destroyed in reverse order, and page goes first. The device is the caller's and must
// outlive this.
struct ReportPages::Pages {
    explicit Pages(QPagedPaintDevice &on) : device(on) {}
    QPagedPaintDevice &device;
    QPainter painter;
    // The scale for the whole page: paper with 160 mm between its margins and height enough gives
    // 160 / 180, about 0.89.
    double fit = 1;
    // Empty until painting has begun; add() and finish() take an empty page as the sign that it
    // could not.
    std::optional<PagePainter> page;
    bool first = true;
};

ReportPages::ReportPages(QPagedPaintDevice &device) : m_pages(std::make_unique<Pages>(device))
{
    Pages &pages = *m_pages;
    if (!pages.painter.begin(&device))
        return;
    pages.painter.setRenderHint(QPainter::Antialiasing);
    // Dots per inch over 25.4 mm per inch: 1200 dpi gives about 47.2 units to the millimetre. The
    // one value serves both directions.
    const double unitsPerMm = device.logicalDpiX() / 25.4;
    // Smaller on paper with less room inside its margins than A4; never larger.
    pages.fit = std::min({1.0, device.width() / (Width * unitsPerMm), device.height() / (Height * unitsPerMm)});
    pages.page.emplace(pages.painter, unitsPerMm);
}

// Defined here, where Pages is complete, as unique_ptr needs that to delete it.
ReportPages::~ReportPages() = default;

bool ReportPages::add(const ChildReport &report)
{
    Pages &pages = *m_pages;
    // begin() has already opened the first page, so newPage() is called from the second report on.
    // exchange() clears the flag in the same step as it reads it.
    if (!pages.page || (!std::exchange(pages.first, false) && !pages.device.newPage()))
        return false;
    // Without the reset the scales would multiply from page to page: 0.9, then 0.81.
    pages.painter.resetTransform();
    pages.painter.scale(pages.fit, pages.fit);
    pages.page->paint(report);
    return true;
}

// The page is tested first, so end() is not called on a painter that did not begin.
bool ReportPages::finish() { return m_pages->page && m_pages->painter.end(); }

bool paintReports(QPagedPaintDevice &device, const QList<ChildReport> &reports)
{
    ReportPages pages(device);
    // Stops at the first page that fails; the painter is then ended by its destructor. An empty
    // list goes straight to finish() and succeeds if painting could begin and end.
    for (const ChildReport &report : reports)
        if (!pages.add(report))
            return false;
    return pages.finish();
}

} // namespace class_report
