// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The drill window fitted to the screen's resolution: what it measures on screen, in device
// pixels, and that at any resolution no box lies over another, no text is cut and the whole
// drill is in view. Runs once for each resolution (see tests/CMakeLists.txt): set as a desktop
// sets it (Xft.dpi, under an X server of its own) and forced with QT_FONT_DPI.

#include "drill_window/form1.h"
#include "widgets/screen_scaling.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// What the window measures on a screen, in device pixels; control rectangles are in their
// parent's client area.
struct ScreenLayout {
    int logicalDpi;
    int deviceRatio;
    QSize outer;
    int windowFontPixels;
    int digitPixels; // the grid font's character height
    QList<std::pair<const char *, QRect>> controls;
};

// At 120 dpi nothing is scaled; elsewhere every edge is scaled by M / 15 (M the window font's
// height), rounded; edit boxes are as high as their font plus 8; the picture keeps its size.
const QList<ScreenLayout> layouts = {
    {120, 1, {653, 479}, 15, 27,
     {{"Panel1", {0, 0, 537, 444}}, {"Panel2", {536, 0, 105, 439}},
      {"Edit1", {8, 8, 41, 35}}, {"Edit2", {56, 8, 41, 35}}, {"Edit11", {488, 8, 41, 35}},
      {"Edit12", {8, 48, 41, 35}}, {"Edit21", {8, 408, 41, 35}}, {"Edit22", {56, 48, 41, 35}},
      {"Edit31", {488, 48, 41, 35}}, {"Edit32", {56, 88, 41, 35}}, {"Edit121", {488, 408, 41, 35}},
      {"Edit122", {8, 208, 89, 23}}, {"Edit123", {8, 232, 65, 23}}, {"Image1", {8, 264, 81, 81}},
      {"RadioGroup1", {0, 0, 97, 113}}, {"RadioGroup2", {0, 120, 105, 81}},
      {"Button1", {8, 352, 89, 41}}, {"Button2", {48, 400, 49, 33}}, {"Button3", {8, 400, 33, 33}}}},
    // 100 %: four fifths; the grid font 20 pt on this screen, 16 pt scaled: 21 pixels.
    {96, 1, {653, 479}, 12, 21,
     {{"Panel1", {0, 0, 430, 355}}, {"Panel2", {429, 0, 84, 351}},
      {"Edit1", {6, 6, 33, 29}}, {"Edit22", {45, 38, 33, 29}}, {"Edit121", {390, 326, 33, 29}},
      {"Edit122", {6, 166, 72, 20}}, {"Edit123", {6, 186, 52, 20}}, {"Image1", {6, 211, 81, 81}},
      {"RadioGroup1", {0, 0, 78, 90}}, {"RadioGroup2", {0, 96, 84, 65}},
      {"Button1", {6, 282, 72, 32}}, {"Button2", {38, 320, 40, 26}}, {"Button3", {6, 320, 27, 26}}}},
    // 150 %: six fifths; 14 pt, 17 pt scaled: 34 pixels. The window grows to hold the content.
    {144, 1, {769, 533}, 18, 34,
     {{"Panel1", {0, 0, 644, 533}}, {"Panel2", {643, 0, 126, 527}},
      {"Edit1", {10, 10, 49, 42}}, {"Edit22", {67, 58, 49, 42}}, {"Edit121", {586, 490, 49, 42}},
      {"Edit122", {10, 250, 106, 26}}, {"Edit123", {10, 278, 78, 26}}, {"Image1", {10, 317, 81, 81}},
      {"RadioGroup1", {0, 0, 116, 136}}, {"RadioGroup2", {0, 144, 126, 97}},
      {"Button1", {10, 422, 106, 50}}, {"Button2", {58, 480, 58, 40}}, {"Button3", {10, 480, 39, 40}}}},
    // 200 % on a desktop: the 100 % window drawn at twice the pixels.
    {96, 2, {1306, 958}, 24, 42,
     {{"Panel1", {0, 0, 860, 710}}, {"Panel2", {858, 0, 168, 702}},
      {"Edit1", {12, 12, 66, 58}}, {"Edit22", {90, 76, 66, 58}}, {"Edit121", {780, 652, 66, 58}},
      {"Edit122", {12, 332, 144, 40}}, {"Edit123", {12, 372, 104, 40}}, {"Image1", {12, 422, 162, 162}},
      {"RadioGroup1", {0, 0, 156, 180}}, {"RadioGroup2", {0, 192, 168, 130}},
      {"Button1", {12, 564, 144, 64}}, {"Button2", {76, 640, 80, 52}}, {"Button3", {12, 640, 54, 52}}}},
    // 192 dpi without a device ratio: eight fifths; 10 pt, 16 pt scaled: 43 pixels.
    {192, 1, {1026, 710}, 24, 43,
     {{"Panel1", {0, 0, 859, 710}}, {"Panel2", {858, 0, 168, 702}},
      {"Edit1", {13, 13, 65, 51}}, {"Edit22", {90, 77, 65, 51}}, {"Edit121", {781, 653, 65, 51}},
      {"Edit122", {13, 333, 142, 32}}, {"Edit123", {13, 371, 104, 32}}, {"Image1", {13, 422, 81, 81}},
      {"RadioGroup1", {0, 0, 155, 181}}, {"RadioGroup2", {0, 192, 168, 130}},
      {"Button1", {13, 563, 142, 66}}, {"Button2", {77, 640, 78, 53}}, {"Button3", {13, 640, 53, 53}}}},
};

int logicalDpi() { return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()); }
qreal deviceRatio() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }

const ScreenLayout *layoutOfThisScreen()
{
    for (const ScreenLayout &layout : layouts)
        if (layout.logicalDpi == logicalDpi() && layout.deviceRatio == deviceRatio())
            return &layout;
    return nullptr;
}

QRect onScreen(const QRect &rect) { return QRect(rect.topLeft() * deviceRatio(), rect.size() * deviceRatio()); }

// The number of pixel columns in which the text leaves ink on the control: the control drawn
// with the text against the control drawn without it.
template <class Control> int inkColumns(Control *control, const QString &text)
{
    control->setText(QString());
    const QImage empty = control->grab().toImage();
    control->setText(text);
    const QImage shown = control->grab().toImage();
    int columns = 0;
    for (int x = 0; x < shown.width(); ++x)
        for (int y = 0; y < shown.height(); ++y)
            if (shown.pixel(x, y) != empty.pixel(x, y)) {
                ++columns;
                break;
            }
    return columns;
}

// Whether the control (an edit box, a button, a choice's item) shows the text whole: it
// leaves as much ink as on a like control with room to spare.
template <class Control> bool showsWholeText(Control *control, const QString &text)
{
    const QString before = control->text();
    control->clearFocus(); // no caret, no focus frame
    Control roomy;
    roomy.setFont(control->font());
    roomy.resize(control->width() * 3, control->height()); // centred text keeps its fraction of a pixel
    const bool whole = inkColumns(control, text) == inkColumns(&roomy, text);
    control->setText(before);
    return whole;
}

// Grid boxes (1..121), the side panel's controls, the window's content: none may lie over
// another of its own set, except the picture, which lies under the side panel's controls.
QList<QWidget *> sidePanelControls(QWidget *form)
{
    QList<QWidget *> controls;
    for (const char *name : {"RadioGroup1", "RadioGroup2", "Button1", "Button2", "Edit122", "Edit123", "Button3"})
        controls << form->findChild<QWidget *>(name);
    return controls;
}

} // namespace

class TestForm1Scaling : public QObject {
    Q_OBJECT
    std::unique_ptr<TForm1> form;

    QWidget *control(const QString &name) const { return form->findChild<QWidget *>(name); }

public:
    static void initMain() { ScreenScaling::takeWholeDeviceRatios(); } // before the QApplication, as in main()

private slots:
    // One window for all: these tests only look at it.
    void initTestCase()
    {
        // Qt Test's main() has the style draw its parts (a choice's round indicator, its spacing)
        // at their 96-dpi sizes whatever the screen; the program leaves them to the screen.
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi, false);
        form = std::make_unique<TForm1>();
        form->showAtStart();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void cleanupTestCase() { form.reset(); }

    void geometry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        const ScreenLayout *layout = layoutOfThisScreen();
        if (!layout)
            QSKIP(qPrintable(QString("no table for %1 dpi at ratio %2").arg(logicalDpi()).arg(deviceRatio())));
        for (const auto &[name, rect] : layout->controls)
            QTest::newRow(name) << QString(name) << rect;
    }
    void geometry()
    {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QWidget *widget = control(name);
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(onScreen(widget->geometry()), rect);
    }

    void outerSizeAndFonts()
    {
        const ScreenLayout *layout = layoutOfThisScreen();
        if (!layout)
            QSKIP("no table for this resolution");
        QCOMPARE(form->frameGeometry().size() * deviceRatio(), layout->outer);
        QCOMPARE(QFontInfo(form->edit(StatusBox)->font()).pixelSize() * deviceRatio(),
                 layout->windowFontPixels);
        QCOMPARE(QFontInfo(control("Button1")->font()).pixelSize() * deviceRatio(), layout->windowFontPixels);
        QCOMPARE(QFontInfo(form->edit(cellBox(1))->font()).pixelSize() * deviceRatio(), layout->digitPixels);
    }

    // The edit boxes are as high as their own font, whatever the desktop's font is.
    void boxHeightsIgnoreTheDesktopFont()
    {
        const ScreenLayout *layout = layoutOfThisScreen();
        if (!layout)
            QSKIP("no table for this resolution");
        const QFont desktopFont = QApplication::font();
        QFont large = desktopFont;
        large.setPointSize(20);
        QApplication::setFont(large);
        TForm1 other;
        QApplication::setFont(desktopFont);
        for (const char *name : {"Edit1", "Edit121", "Edit122", "Edit123"}) {
            const auto expected = std::find_if(layout->controls.begin(), layout->controls.end(),
                                               [&](const auto &row) { return QString(row.first) == name; });
            QCOMPARE(other.findChild<QWidget *>(name)->height() * deviceRatio(), expected->second.height());
        }
    }

    // Unscaled, every one of the 121 boxes stands where the numbering rule puts it.
    void gridRuleWhenUnscaled()
    {
        if (ScreenScaling(logicalDpi()).isScaled())
            QSKIP("the window is scaled at this resolution");
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 10; ++j) {
                const int number = i == 0 ? 1 + j : j == 0 ? 11 + i : 21 + 10 * (i - 1) + j;
                QCOMPARE(form->edit(number)->geometry(), QRect(8 + 48 * j, 8 + 40 * i, 41, 35));
            }
    }

    // The desktop's scale reaches Qt as a whole device pixel ratio at most, so that text is
    // laid out at its own size and never drawn stretched.
    void textIsNeverStretched() { QCOMPARE(deviceRatio(), std::floor(deviceRatio())); }

    void noBoxLiesOverAnother()
    {
        QList<QWidget *> grid;
        for (int number = 1; number <= 121; ++number)
            grid << form->edit(number);
        for (const QList<QWidget *> &set : {grid, sidePanelControls(form.get())})
            for (int a = 0; a < set.size(); ++a)
                for (int b = a + 1; b < set.size(); ++b)
                    QVERIFY2(!set[a]->geometry().intersects(set[b]->geometry()),
                             qPrintable(set[a]->objectName() + " and " + set[b]->objectName()));
    }

    // Nothing sticks out of its panel, and the panels stand inside the window's content.
    void everyControlInsideItsParent()
    {
        QList<QWidget *> controls = sidePanelControls(form.get());
        for (int number = 1; number <= 121; ++number)
            controls << form->edit(number);
        controls << control("Panel1") << control("Panel2");
        for (QWidget *widget : controls)
            QVERIFY2(widget->parentWidget()->rect().contains(widget->geometry()), qPrintable(widget->objectName()));
        for (const char *group : {"RadioGroup1", "RadioGroup2"})
            for (QRadioButton *item : control(group)->findChildren<QRadioButton *>()) {
                QVERIFY2(control(group)->rect().contains(item->geometry()), qPrintable(item->text()));
                QVERIFY2(item->height() >= item->minimumSizeHint().height(), qPrintable(item->text()));
            }
    }

    // The widest texts that each box, button and choice shows are shown whole.
    void textsAreShownWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("corner") << "Edit1" << "－";
        QTest::newRow("column header") << "Edit2" << "19";
        QTest::newRow("row header") << "Edit21" << "29";
        QTest::newRow("answer cell") << "Edit22" << "88";
        for (const char *text : {"じゅんびOK?", "左×上", "ちがいます", "こたえずみ", "おしまい"})
            QTest::newRow(text) << "Edit122" << text;
        QTest::newRow("score") << "Edit123" << "100てん";
        QTest::newRow("start") << "Button1" << "はじめる";
        QTest::newRow("quit") << "Button2" << "おわる";
        QTest::newRow("help") << "Button3" << "ﾍﾙﾌﾟ";
        QTest::newRow("operation item 0") << "RadioGroup1/0" << "たし算";
        QTest::newRow("operation item 1") << "RadioGroup1/1" << "ひき算";
        QTest::newRow("operation item 2") << "RadioGroup1/2" << "九九";
        QTest::newRow("level item 0") << "RadioGroup2/0" << "やさしい";
        QTest::newRow("level item 1") << "RadioGroup2/1" << "むずかしい";
    }
    void textsAreShownWhole()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        bool whole = false;
        if (name.contains('/')) {
            auto *item = control(name.section('/', 0, 0))->findChildren<QRadioButton *>().at(name.section('/', 1).toInt());
            QCOMPARE(item->text(), text);
            whole = showsWholeText(item, text);
        } else if (auto *button = qobject_cast<QPushButton *>(control(name))) {
            QCOMPARE(button->text(), text);
            whole = showsWholeText(button, text);
        } else {
            whole = showsWholeText(qobject_cast<QLineEdit *>(control(name)), text);
        }
        QVERIFY(whole);
    }

    // The window is at least its stated size and as large as its content needs, as far as the
    // screen allows; then the drill is in view without scrolling.
    void wholeDrillInView()
    {
        const QRect screen = form->screen()->availableGeometry();
        const QSize content = control("Panel1")->parentWidget()->size();
        QVERIFY(screen.contains(form->frameGeometry()));
        QCOMPARE(form->frameGeometry().topLeft(), QPoint(6, 4));
        QVERIFY(form->frameGeometry().width() >= 653 && form->frameGeometry().height() >= 479);
        auto *scroll = form->findChild<QScrollArea *>();
        const bool roomOnScreen = content.width() <= screen.right() + 1 - 6 && content.height() <= screen.bottom() + 1 - 4;
        if (roomOnScreen) {
            const QSize frame = form->frameGeometry().size() - form->size();
            QCOMPARE(form->size(), (QSize(653, 479) - frame).expandedTo(content));
            QVERIFY(!scroll->horizontalScrollBar()->isVisible());
            QVERIFY(!scroll->verticalScrollBar()->isVisible());
        } else {
            QCOMPARE(form->frameGeometry().bottomRight(), screen.bottomRight());
        }
        // The drill's first cell with its headers, and its last cell, as the program focuses them.
        form->FocusCell(1);
        for (int box : {CornerBox, columnHeaderBox(1), rowHeaderBox(1), cellBox(1)})
            QVERIFY2(scroll->viewport()->rect().contains(form->edit(box)->geometry().translated(
                         form->edit(box)->parentWidget()->mapTo(scroll->viewport(), QPoint()))),
                     qPrintable(form->edit(box)->objectName()));
    }
};

QTEST_MAIN(TestForm1Scaling)
#include "test_form1_scaling.moc"
