// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Printing a sheet from the program: the system's print dialog, then the sheet of the operation
// and level asked for, from a fresh clock seed, with its two weeks' log. The dialog prints to a PDF
// file here. And the whole sheet on the paper sizes a printer may have.

#include "errors/platform_error.h"
#include "record_window/sheet_printing.h"
#include "sheets/sheet_painter.h"
#include "tests/support/sheet_pages.h"

#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QTemporaryDir>

using namespace sheet_pages;

namespace {

// Answers the print dialog once it is open: prints to the file named, or cancels without one.
void answerPrintDialog(const QString &pdfFile)
{
    QTimer::singleShot(0, [pdfFile] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            answerPrintDialog(pdfFile); // not open yet
            return;
        }
        if (pdfFile.isEmpty()) {
            dialog->reject();
            return;
        }
        // Qt's dialog lists "Print to File (PDF)" after the printers, with this file field; a
        // machine's own printers stay out of it.
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        QVERIFY(printers && fileName);
        printers->setCurrentIndex(printers->count() - 1);
        QVERIFY(printers->currentText().contains(QStringLiteral("PDF")));
        fileName->setText(pdfFile);
        dialog->accept();
    });
}

} // namespace

class TestSheetPrinting : public QObject {
    Q_OBJECT
private slots:
    void printsTheSheetOfTheChoice_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("title");
        QTest::newRow("たし算 やさしい") << 0 << 0 << "たし算\\s+やさしい\\s+左＋上";
        QTest::newRow("ひき算 むずかしい") << 1 << 1 << "ひき算\\s+むずかしい\\s+左－上";
        QTest::newRow("九九 むずかしい") << 2 << 1 << "九九\\s+むずかしい\\s+左×上";
    }
    void printsTheSheetOfTheChoice()
    {
        QFETCH(int, operation);
        QFETCH(int, level);
        QFETCH(QString, title);
        const QString pdf = m_folder.filePath(QStringLiteral("printed-%1%2.pdf").arg(operation).arg(level));

        const quint32 before = drill::MillisecondsOfDay(std::chrono::system_clock::now());
        answerPrintDialog(pdf);
        QVERIFY(printSheet(nullptr, operation, level));
        const quint32 after = drill::MillisecondsOfDay(std::chrono::system_clock::now());

        const QList<Page> pages = readPdf(pdf);
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages[0].text.contains(QRegularExpression(title)), qPrintable(pages[0].text));
        QVERIFY2(isClockSeedBetween(pages[0].seed, before, after), qPrintable(QString::number(pages[0].seed)));
        compareSheet(pages[0], drillsDraw(operation, level, quint32(pages[0].seed)), quint32(pages[0].seed), false);
    }

    void cancelPrintsNothing()
    {
        answerPrintDialog(QString());
        QVERIFY(!printSheet(nullptr, 0, 0));
    }

    void printerThatCannotStartIsAnError()
    {
        answerPrintDialog(m_folder.filePath(QStringLiteral("no/such/folder/sheet.pdf")));
        QVERIFY_THROWS_EXCEPTION(PlatformError, printSheet(nullptr, 0, 0));
    }

    // The page is full down to the footer: on paper with less room the sheet is made smaller, and
    // the log and the footer stay on the page; on larger paper it keeps its size.
    void wholeSheetOnThePaper_data()
    {
        QTest::addColumn<QPageSize::PageSizeId>("paper");
        QTest::addColumn<bool>("smaller");
        QTest::newRow("A4") << QPageSize::A4 << false;
        QTest::newRow("Letter, shorter") << QPageSize::Letter << true;
        QTest::newRow("B5") << QPageSize::B5 << true;
        QTest::newRow("A3") << QPageSize::A3 << false;
    }
    void wholeSheetOnThePaper()
    {
        QFETCH(QPageSize::PageSizeId, paper);
        QFETCH(bool, smaller);
        const QString pdf = m_folder.filePath(QStringLiteral("paper-%1.pdf").arg(int(paper)));
        {
            QPdfWriter writer(pdf);
            QPageLayout layout = sheets::sheetPageLayout();
            layout.setPageSize(QPageSize(paper));
            writer.setPageLayout(layout);
            QVERIFY(sheets::paintSheets(writer, {0, 0, 31, 1, false}));
        }
        const QList<Page> pages = readPdf(pdf);
        QCOMPARE(pages.size(), 1);
        compareSheet(pages[0], drillsDraw(0, 0, 31), 31, false);

        const QSizeF page = QPageSize(paper).size(QPageSize::Point);
        const QList<Word> words = wordsOn(pdf, 1);
        const QList<Word> footer = wordsNamed(words, QStringLiteral("シート"));
        QCOMPARE(footer.size(), 1);
        for (const Word &word : words) {
            QVERIFY2(QRectF(QPointF(0, 0), page).contains(word.box), qPrintable(word.text));
            const bool inTheFooter = std::abs(word.box.bottom() - footer[0].box.bottom()) < 1;
            if (!inTheFooter) // nothing runs into it
                QVERIFY2(word.box.bottom() < footer[0].box.top(), qPrintable(word.text));
        }
        // The scale shows in the grid: the column numbers stand a cell (17 mm) apart on A4.
        static const QRegularExpression number(QStringLiteral("^\\d+$"));
        QList<Word> numbers;
        std::copy_if(words.begin(), words.end(), std::back_inserter(numbers),
                     [](const Word &word) { return number.match(word.text).hasMatch(); });
        std::sort(numbers.begin(), numbers.end(),
                  [](const Word &a, const Word &b) { return a.box.top() < b.box.top(); });
        QVERIFY(numbers.size() > drill::HeaderCount);
        QList<qreal> columns;
        for (const Word &word : numbers.mid(0, drill::HeaderCount))
            columns << word.box.center().x();
        std::sort(columns.begin(), columns.end());
        const qreal cell = (columns.last() - columns.first()) / (drill::HeaderCount - 1);
        const qreal a4Cell = 17 * PointsPerMm;
        QVERIFY2(smaller ? cell < a4Cell - 1 : std::abs(cell - a4Cell) < 0.5,
                 qPrintable(QString::number(cell / PointsPerMm)));
    }

private:
    QTemporaryDir m_folder;
};

QTEST_MAIN(TestSheetPrinting)
#include "test_sheet_printing.moc"
