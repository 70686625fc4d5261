// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sheets/sheet_painter.h"

#include "drill/mode_names.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace sheets {

namespace {

// The sheet is drawn for A4 with 10 mm margins; all lengths below are millimetres.
constexpr double Margin = 10;
constexpr double DesignWidth = 210 - 2 * Margin;
constexpr double DesignHeight = 297 - 2 * Margin;

constexpr double CellSize = 17; // room for a child's handwriting
constexpr int GridBoxes = drill::HeaderCount + 1; // the headers and ten cells, either way
constexpr double GridLeft = (DesignWidth - CellSize * GridBoxes) / 2;
constexpr double GridTop = 34;
constexpr double ThinLine = 0.25;
constexpr double ThickLine = 0.7; // the frame, and the line between the headers and the cells

QString operationName(const sheets::Sheet &sheet) { return QUtf8StringView(drill::OperationName(sheet.operationIndex)).toString(); }
QString levelName(const sheets::Sheet &sheet) { return QUtf8StringView(drill::LevelName(sheet.levelIndex)).toString(); }

const QColor Ink(0x00, 0x00, 0x00);
const QColor AnswerBlue(0x00, 0x40, 0xD0);
const QColor HeaderShade(0xEE, 0xEE, 0xEE);
const QColor FooterGrey(0x70, 0x70, 0x70);

// One page on the painter, in millimetres from the top left corner inside the margins.
class PagePainter {
public:
    PagePainter(QPainter &painter, double unitsPerMm) : m_painter(painter), m_unitsPerMm(unitsPerMm) {}

    void paint(const Sheet &sheet, bool answerKey)
    {
        paintHeading(sheet, answerKey);
        paintGrid(sheet, answerKey);
        paintFooter(sheet);
    }

private:
    QRectF rect(double x, double y, double width, double height) const
    {
        return QRectF(units(x), units(y), units(width), units(height));
    }
    double units(double mm) const { return mm * m_unitsPerMm; }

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
        if (answerKey) {
            setFont(20, true, AnswerBlue);
            text(rect(0, 0, DesignWidth, 12), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("こたえ"));
        }

        // Fields filled in by hand: a label and a line to write on.
        struct Field { const char16_t *label; double left; double lineEnd; };
        constexpr Field fields[] = {{u"なまえ", 0, 86}, {u"ひづけ", 92, 138}, {u"タイム", 144, DesignWidth}};
        constexpr double labelWidth = 17;
        constexpr double fieldTop = 16;
        constexpr double fieldHeight = 10;
        for (const Field &field : fields) {
            setFont(12, false, Ink);
            text(rect(field.left, fieldTop, labelWidth, fieldHeight), Qt::AlignLeft | Qt::AlignBottom,
                 QString::fromUtf16(field.label));
            line(field.left + labelWidth, fieldTop + fieldHeight, field.lineEnd, fieldTop + fieldHeight, ThinLine);
        }
    }

    QRectF box(int gridRow, int gridColumn) const
    {
        return rect(GridLeft + gridColumn * CellSize, GridTop + gridRow * CellSize, CellSize, CellSize);
    }

    void paintGrid(const Sheet &sheet, bool answerKey)
    {
        const drill::DrillState &problem = sheet.problem;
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
                text(box(drill::RowOfCell(k), drill::ColumnOfCell(k)), Qt::AlignCenter,
                     QString::number(problem.Answers[k]));
            }
        }

        constexpr double gridEnd = CellSize * GridBoxes;
        for (int i = 0; i <= GridBoxes; ++i) {
            const double width = (i <= 1 || i == GridBoxes) ? ThickLine : ThinLine;
            const double at = i * CellSize;
            line(GridLeft + at, GridTop, GridLeft + at, GridTop + gridEnd, width);
            line(GridLeft, GridTop + at, GridLeft + gridEnd, GridTop + at, width);
        }
    }

    void paintFooter(const Sheet &sheet)
    {
        // Enough to print the same sheet again.
        const QString seed = QString::number(sheet.seed);
        const QString again = QStringLiteral("pelmora --sheet %1 %2 --seed %3")
                                  .arg(operationName(sheet), levelName(sheet), seed);
        setFont(8, false, FooterGrey);
        const QRectF footer = rect(0, DesignHeight - 6, DesignWidth, 6);
        text(footer, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("seed %1　（%2）").arg(seed, again));
        text(footer, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Pelmora"));
    }

    QPainter &m_painter;
    double m_unitsPerMm;
};

} // namespace

QPageLayout SheetPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(Margin, Margin, Margin, Margin), QPageLayout::Millimeter);
}

bool PaintSheets(QPagedPaintDevice &device, const SheetRequest &request)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double unitsPerMm = device.logicalDpiX() / 25.4;
    // Smaller on paper that has less room inside its margins than A4 has; never larger.
    const double fit = std::min({1.0, device.width() / (DesignWidth * unitsPerMm),
                                 device.height() / (DesignHeight * unitsPerMm)});
    PagePainter page(painter, unitsPerMm);

    bool firstPage = true;
    for (int i = 0; i < request.count; ++i) {
        const Sheet sheet = DrawSheet(request.operationIndex, request.levelIndex,
                                      request.firstSeed + std::uint32_t(i)); // wraps modulo 2^32
        for (bool answerKey : {false, true}) {
            if (answerKey && !request.answerKeys)
                break;
            if (!firstPage && !device.newPage())
                return false;
            firstPage = false;
            painter.resetTransform();
            painter.scale(fit, fit);
            page.paint(sheet, answerKey);
        }
    }
    return painter.end();
}

} // namespace sheets
