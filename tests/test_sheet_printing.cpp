// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Printing a sheet from the program: the system's print dialog, then the sheet of the operation
// and level asked for, from a fresh clock seed. The dialog prints to a PDF file here.

#include "errors/platform_error.h"
#include "record_window/sheet_printing.h"
#include "tests/support/sheet_pages.h"

#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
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
        QVERIFY(PrintSheet(nullptr, operation, level));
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
        QVERIFY(!PrintSheet(nullptr, 0, 0));
    }

    void printerThatCannotStartIsAnError()
    {
        answerPrintDialog(m_folder.filePath(QStringLiteral("no/such/folder/sheet.pdf")));
        QVERIFY_THROWS_EXCEPTION(PlatformError, PrintSheet(nullptr, 0, 0));
    }

private:
    QTemporaryDir m_folder;
};

QTEST_MAIN(TestSheetPrinting)
#include "test_sheet_printing.moc"
