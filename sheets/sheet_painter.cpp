// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sheets/sheet_painter.h"

#include "drill/mode_names.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>

namespace sheets {

namespace {

// The sheet is drawn for A4 with 10 mm margins; all lengths below are millimetres.
constexpr double Margin = 10;
// 190 mm wide and, on the next line, 277 mm high.
constexpr double DesignWidth = 210 - 2 * Margin;
constexpr double DesignHeight = 297 - 2 * Margin;

constexpr double CellSize = 17; // room for a child's handwriting
constexpr int GridBoxes = drill::HeaderCount + 1; // the headers and ten cells, either way
// With ten headers the grid is 11 * 17 = 187 mm wide, which leaves 1.5 mm on either side of it.
constexpr double GridLeft = (DesignWidth - CellSize * GridBoxes) / 2;
constexpr double GridTop = 30;
constexpr double GridBottom = GridTop + CellSize * GridBoxes;
constexpr double ThinLine = 0.25;
constexpr double ThickLine = 0.7; // the frame, and the line between the headers and the cells

// The two weeks' log below the grid: two blocks of seven days side by side, above the footer.
constexpr int LogDays = 14;
constexpr int LogBlockDays = LogDays / 2;
constexpr double LogTop = GridBottom + 4;
constexpr double LogGap = 6; // between the blocks
constexpr double LogBlockWidth = (DesignWidth - LogGap) / 2;
constexpr double LogHeadingHeight = 6;
constexpr double LogRowHeight = 6.3;
constexpr double FooterHeight = 5;
// The grid ends at 30 + 187 = 217 and the log starts at 221; 6 for its heading and 7 * 6.3 for its
// rows bring it to 271.1.
constexpr double LogBottom = LogTop + LogHeadingHeight + LogBlockDays * LogRowHeight;
// The limit is 277 - 5 = 272, so 0.9 mm is to spare. Cells only 0.1 mm larger would add 1.1 mm
// over the eleven rows and stop the build here.
static_assert(LogBottom <= DesignHeight - FooterHeight, "the log stands above the footer");

// A column of the log: its heading, and the small units written after a child's numbers
// (12 がつ 3 にち, 2 ふん 15 びょう, 4 こ), each at the end of an equal share of the column.
struct LogColumn {
    const char16_t *heading;
    double width;
    // A null second entry means one unit that has the whole column. The day column has neither
    // heading nor units, as paintLog uses only its width.
    std::array<const char16_t *, 2> units;
};
constexpr LogColumn DayColumn{u"", 8, {}};
constexpr std::array<LogColumn, 3> WrittenColumns{{
    {u"ひづけ", 30, {u"がつ", u"にち"}},
    {u"タイム", 32, {u"ふん", u"びょう"}},
    {u"まちがい", 22, {u"こ", nullptr}},
}};
// 8 + 30 + 32 + 22 = 92 = (190 - 6) / 2. The comparison is exact, which whole millimetres allow;
// fractional widths may miss it by a rounding error.
static_assert(DayColumn.width + WrittenColumns[0].width + WrittenColumns[1].width + WrittenColumns[2].width
                  == LogBlockWidth,
              "the columns fill a block");

QString operationName(const sheets::Sheet &sheet) { return QUtf8StringView(drill::OperationName(sheet.operationIndex)).toString(); }
QString levelName(const sheets::Sheet &sheet) { return QUtf8StringView(drill::LevelName(sheet.levelIndex)).toString(); }

const QColor Ink(0x00, 0x00, 0x00);
const QColor AnswerBlue(0x00, 0x40, 0xD0);
const QColor HeaderShade(0xEE, 0xEE, 0xEE);
const QColor FooterGrey(0x70, 0x70, 0x70);

// One page on the painter, in millimetres from the top left corner inside the margins.
class PagePainter {
public:
    // The painter is kept by reference, so it must outlive this object.
    PagePainter(QPainter &painter, double unitsPerMm) : m_painter(painter), m_unitsPerMm(unitsPerMm) {}

    void paint(const Sheet &sheet, bool answerKey)
    {
        paintHeading(sheet, answerKey);
        paintGrid(sheet, answerKey);
        if (!answerKey)
            paintLog(); // the key is not done day by day
        paintFooter(sheet);
    }

private:
    QRectF rect(double x, double y, double width, double height) const
    {
        return QRectF(units(x), units(y), units(width), units(height));
    }
    // Every length goes through here just once, on its way to the painter. Font sizes do not: they
    // are in points, which Qt converts by the device's own resolution.
    double units(double mm) const { return mm * m_unitsPerMm; }

    // Sets the pen along with the font, because text is drawn in the pen's colour. line() and
    // frame() replace that pen with an Ink one, so coloured text needs a new setFont after them.
    void setFont(double points, bool bold, const QColor &colour)
    {
        QFont font(QString::fromLatin1(SheetFace));
        font.setPointSizeF(points);
        font.setBold(bold);
        m_painter.setFont(font);
        m_painter.setPen(colour);
    }

    void text(const QRectF &box, int alignment, const QString &text) { m_painter.drawText(box, alignment, text); }

    void line(double x1, double y1, double x2, double y2, double width)
    {
        // The square cap carries a line half its width past each end, so that the grid's outer
        // lines meet in full corners.
        m_painter.setPen(QPen(Ink, units(width), Qt::SolidLine, Qt::SquareCap));
        m_painter.drawLine(QPointF(units(x1), units(y1)), QPointF(units(x2), units(y2)));
    }

    void paintHeading(const Sheet &sheet, bool answerKey)
    {
        setFont(20, true, Ink);
        const QString title = QStringLiteral("%1　%2　　%3")
                                  .arg(operationName(sheet), levelName(sheet),
                                       QString::fromStdString(sheet.texts.hint));
        text(rect(0, 0, DesignWidth, 12), Qt::AlignLeft | Qt::AlignVCenter, title);
        // The same box as the title's, aligned to the other side; the two would overlap if the
        // title grew long enough.
        if (answerKey) {
            setFont(20, true, AnswerBlue);
            text(rect(0, 0, DesignWidth, 12), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("こたえ"));
        }

        // Filled in by hand: the name on a line, the class and number in boxes (3 くみ 12 ばん).
        constexpr double fieldTop = 13;
        constexpr double fieldHeight = 9;
        constexpr double labelWidth = 9;
        constexpr double boxWidth = 16;
        // Laid out from the right edge: the number box starts at 190 - 16 - 9 = 165 and the class
        // box at 190 - 50 - 3 = 137, which leaves 3 mm between the class label's end at 162 and
        // the number box. The name's line gets the rest, from 17 to 131.
        constexpr double classBox = DesignWidth - 2 * (boxWidth + labelWidth) - 3;
        constexpr double numberBox = DesignWidth - boxWidth - labelWidth;
        setFont(12, false, Ink);
        text(rect(0, fieldTop, 17, fieldHeight), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("なまえ"));
        line(17, fieldTop + fieldHeight, classBox - 6, fieldTop + fieldHeight, ThinLine);
        // The labels follow frame(), which has changed the pen; they stay black because its pen is
        // Ink too.
        for (const auto &[left, label] : {std::pair{classBox, u"くみ"}, std::pair{numberBox, u"ばん"}}) {
            frame(rect(left, fieldTop, boxWidth, fieldHeight), ThinLine);
            text(rect(left + boxWidth + 1, fieldTop, labelWidth - 1, fieldHeight), Qt::AlignLeft | Qt::AlignBottom,
                 QString::fromUtf16(label));
        }
    }

    void frame(const QRectF &box, double width)
    {
        m_painter.setPen(QPen(Ink, units(width), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        // Outline only: the log's frame is drawn over its finished contents, which a brush would
        // cover.
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(box);
    }

    // Row 0 and column 0 are the headers, so the drill's numbers, counted from 1, serve as grid
    // positions without a shift.
    QRectF box(int gridRow, int gridColumn) const
    {
        return rect(GridLeft + gridColumn * CellSize, GridTop + gridRow * CellSize, CellSize, CellSize);
    }

    void paintGrid(const Sheet &sheet, bool answerKey)
    {
        const drill::DrillState &problem = sheet.problem;
        // Shading comes before text and lines, since a later fill would cover them. The corner box
        // belongs to the top row and is left out of the left column.
        for (int i = 0; i < GridBoxes; ++i) {
            m_painter.fillRect(box(0, i), HeaderShade);
            if (i > 0)
                m_painter.fillRect(box(i, 0), HeaderShade);
        }

        setFont(20, true, Ink);
        text(box(0, 0), Qt::AlignCenter, QString::fromStdString(sheet.texts.cornerSign));
        for (int i = 1; i <= drill::HeaderCount; ++i) {
            text(box(0, i), Qt::AlignCenter, QString::number(problem.ColNums[i]));
            text(box(i, 0), Qt::AlignCenter, QString::number(problem.RowNums[i]));
        }

        if (answerKey) {
            setFont(18, false, AnswerBlue);
            for (int k = 1; k <= drill::CellCount; ++k) {
                // RowOfCell and ColumnOfCell turn the running cell number k into a place in the
                // grid.
                text(box(drill::RowOfCell(k), drill::ColumnOfCell(k)), Qt::AlignCenter,
                     QString::number(problem.Answers[k]));
            }
        }

        constexpr double gridEnd = CellSize * GridBoxes;
        // One more line than boxes: twelve each way for eleven boxes. Since the grid is square,
        // each round draws one upright and one level line at the same distance.
        for (int i = 0; i <= GridBoxes; ++i) {
            const double width = (i <= 1 || i == GridBoxes) ? ThickLine : ThinLine;
            const double at = i * CellSize;
            line(GridLeft + at, GridTop, GridLeft + at, GridTop + gridEnd, width);
            line(GridLeft, GridTop + at, GridLeft + gridEnd, GridTop + at, width);
        }
    }

    // Two blocks of seven days: the day, then ひづけ, タイム and まちがい to write in.
    void paintLog()
    {
        for (int block = 0; block < 2; ++block) {
            // The blocks start at 0 and at 92 + 6 = 98 mm.
            const double left = block * (LogBlockWidth + LogGap);
            const double rowsTop = LogTop + LogHeadingHeight;
            m_painter.fillRect(rect(left, LogTop, LogBlockWidth, LogHeadingHeight), HeaderShade);
            // Starts below the heading strip, which has already shaded the corner.
            m_painter.fillRect(rect(left, rowsTop, DayColumn.width, LogBottom - rowsTop), HeaderShade);

            // The days count on across the blocks: 1 to 7 in the first, 8 to 14 in the second.
            setFont(9, false, Ink);
            for (int day = 0; day < LogBlockDays; ++day)
                text(rect(left, rowsTop + day * LogRowHeight, DayColumn.width, LogRowHeight), Qt::AlignCenter,
                     QString::number(block * LogBlockDays + day + 1));

            // The left edge of the column being drawn. In the first block it goes from 8 to 38, 70
            // and 92.
            double x = left + DayColumn.width;
            line(x, LogTop, x, LogBottom, ThinLine);
            for (const LogColumn &column : WrittenColumns) {
                setFont(10, true, Ink);
                text(rect(x, LogTop, column.width, LogHeadingHeight), Qt::AlignCenter,
                     QString::fromUtf16(column.heading));
                const int unitCount = column.units[1] ? 2 : 1;
                // In the 30 mm date column each unit has 15 mm. Its box is 1 mm narrower and 0.6
                // mm lower than its share, which keeps the small text off the lines to its right
                // and below.
                const double unitWidth = column.width / unitCount;
                setFont(7, false, Ink);
                for (int day = 0; day < LogBlockDays; ++day) {
                    const double top = rowsTop + day * LogRowHeight;
                    for (int unit = 0; unit < unitCount; ++unit)
                        text(rect(x + unit * unitWidth, top, unitWidth - 1, LogRowHeight - 0.6),
                             Qt::AlignRight | Qt::AlignBottom, QString::fromUtf16(column.units[std::size_t(unit)]));
                }
                x += column.width;
                // The last of these falls on the block's right edge, where the thick frame is
                // drawn over it.
                line(x, LogTop, x, LogBottom, ThinLine);
            }
            // Begins at 1 because the top of the first row gets the thick line below instead.
            for (int day = 1; day < LogBlockDays; ++day)
                line(left, rowsTop + day * LogRowHeight, left + LogBlockWidth, rowsTop + day * LogRowHeight, ThinLine);
            line(left, rowsTop, left + LogBlockWidth, rowsTop, ThickLine);
            frame(rect(left, LogTop, LogBlockWidth, LogBottom - LogTop), ThickLine);
        }
    }

    void paintFooter(const Sheet &sheet)
    {
        // The seed in words a child can read out: the same number prints the same sheet again.
        setFont(9, false, FooterGrey);
        // Both texts share this strip at the very bottom, from 272 to 277 mm.
        const QRectF footer = rect(0, DesignHeight - FooterHeight, DesignWidth, FooterHeight);
        text(footer, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("シート ばんごう %1").arg(sheet.seed));
        text(footer, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Pelmora"));
    }

    QPainter &m_painter;
    double m_unitsPerMm;
};

} // namespace

// Uses the same Margin as DesignWidth and DesignHeight, so a change of the margin moves the page
// and the drawing together.
QPageLayout sheetPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(Margin, Margin, Margin, Margin), QPageLayout::Millimeter);
}

bool paintSheets(QPagedPaintDevice &device, const SheetRequest &request, SheetFile file)
{
    const std::vector<SheetPage> pages = pagesOf(request, file);
    QPainter painter;
    // The empty list is tested first, so that painting does not begin on the device for a file
    // without pages.
    if (pages.empty() || !painter.begin(&device))
        return false;
    // Dots per inch over 25.4 mm: 1200 dpi gives about 47.2 units. The one factor serves both
    // directions.
    const double unitsPerMm = device.logicalDpiX() / 25.4;
    // Smaller on paper that has less room inside its margins than A4 has; never larger.
    const double fit = std::min({1.0, device.width() / (DesignWidth * unitsPerMm),
                                 device.height() / (DesignHeight * unitsPerMm)});
    PagePainter page(painter, unitsPerMm);

    bool firstPage = true;
    for (const SheetPage &sheetPage : pages) {
        // The device has its first page once painting begins, so newPage is called only between
        // pages. It comes before the test for Blank: a blank page is one that was started and left
        // empty.
        if (!firstPage && !device.newPage())
            return false;
        firstPage = false;
        if (sheetPage.kind == SheetPage::Blank)
            continue;
        // Without the reset the scales would multiply from page to page: 0.9, then 0.81.
        painter.resetTransform();
        // Letter paper with 10 mm margins has 259.4 mm of height for the 277, so everything, fonts
        // included, shrinks to about 0.94.
        painter.scale(fit, fit);
        // Sheets and keys are both drawn from their seed here, one at a time. For an operation or
        // level out of range drawSheet throws, and the exception passes on to the caller.
        page.paint(drawSheet(request.operationIndex, request.levelIndex, sheetPage.seed),
                   sheetPage.kind == SheetPage::Key);
    }
    return painter.end();
}

} // namespace sheets
