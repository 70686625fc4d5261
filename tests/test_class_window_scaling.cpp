// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The teacher's window at the desktop's scale, under a window manager's frame: every name and every
// column's title shown whole, and the window on the screen. Runs once for each scale under an X
// server of its own (see tests/CMakeLists.txt).

#include "class_window/class_window.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_class_data.h"
#include "widgets/screen_scaling.h"

#include <QtTest>

#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>

class TestClassWindowScaling : public QObject {
    Q_OBJECT
public:
    static void initMain() { ScreenScaling::takeWholeDeviceRatios(); } // before the QApplication, as in main()

private slots:
    void initTestCase()
    {
        // Names as long as a class's roster brings: a family name, a space and a given name.
        m_data.pupils = {{1, QStringLiteral("たかはし ひかり")}, {2, QStringLiteral("わたなべ けんいちろう")},
                         {3, QStringLiteral("山﨑 そら")}};
        m_window = std::make_unique<ClassWindow>(m_data, m_clock);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_table = m_window->findChild<QTableWidget *>();
        QVERIFY(m_table);
        QTRY_COMPARE(m_table->rowCount(), 3);
        qInfo("logical dpi %.0f, device pixel ratio %.2f: window %dx%d", m_window->screen()->logicalDotsPerInchY(),
              m_window->devicePixelRatioF(), m_window->width(), m_window->height());
    }
    void cleanupTestCase() { m_window.reset(); }

    void namesShownWhole()
    {
        const QHeaderView *header = m_table->horizontalHeader();
        const int name = ClassWindow::NameColumn;
        for (int row = 0; row < m_table->rowCount(); ++row) {
            const QTableWidgetItem *item = m_table->item(row, name);
            const int needed = m_table->fontMetrics().horizontalAdvance(item->text());
            QVERIFY2(header->sectionSize(name) > needed,
                     qPrintable(QStringLiteral("%1 needs %2 pixels, its column has %3")
                                    .arg(item->text())
                                    .arg(needed)
                                    .arg(header->sectionSize(name))));
        }
    }

    void titlesShownWhole()
    {
        const QHeaderView *header = m_table->horizontalHeader();
        for (int column = 0; column < m_table->columnCount(); ++column) {
            const QString title = m_table->horizontalHeaderItem(column)->text();
            const int needed = header->fontMetrics().horizontalAdvance(title);
            QVERIFY2(header->sectionSize(column) >= needed,
                     qPrintable(QStringLiteral("%1 needs %2 pixels, has %3").arg(title).arg(needed).arg(header->sectionSize(column))));
        }
        // The last column ends inside the table: nothing scrolled out of sight.
        QCOMPARE(m_table->horizontalScrollBar()->maximum(), 0);
    }

    void onTheScreen()
    {
        QTRY_VERIFY(m_window->screen()->availableGeometry().contains(m_window->frameGeometry()));
    }

private:
    MemoryClassData m_data;
    ManualClock m_clock{QDateTime(QDate(2026, 6, 10), QTime(16, 0))};
    std::unique_ptr<ClassWindow> m_window;
    QTableWidget *m_table = nullptr;
};

QTEST_MAIN(TestClassWindowScaling)
#include "test_class_window_scaling.moc"
