// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// `pelmora --sheet`, run as a process with no display: the sheets' numbers read back from the PDF
// against the drill's own draw, the answer keys and where they go, the command line's errors, the
// metadata that makes the sheets again, the embedded face, the size of the cells and the log.

#include "tests/support/sheet_pages.h"

#include <QtTest>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace drill;
using namespace sheet_pages;

namespace {

// Runs the program with the folder as its working directory, so plain names such as "sheets.pdf"
// in the arguments land there. Standard output is dropped; tests that need it call runTool
// themselves.
Finished runPelmora(const QStringList &arguments, const QString &folder)
{
    Finished finished;
    runTool(QStringLiteral(PELMORA_EXECUTABLE), arguments, folder, &finished);
    return finished;
}

// Sorted by name, so expected lists are written in that order. Hidden entries, FIFOs and device
// nodes are not listed, as neither QDir::Hidden nor QDir::System is asked for, and folders are not
// searched inside.
QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }

// The word struct is needed in the return type because a function named stat exists beside the
// type. lstat describes a symbolic link itself, not what it points to.
struct stat statusOf(const QString &path)
{
    // Zeroed first, so a path that cannot be examined gives zeros rather than leftover memory.
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

// The process sleeps in open(2) of a FIFO, waiting for a writer.
bool waitsForAWriter(qint64 pid)
{
    // Linux names here the kernel function in which a process sleeps. If the file cannot be opened
    // the answer is false, so callers have to poll.
    QFile wchan(QStringLiteral("/proc/%1/wchan").arg(pid));
    return wchan.open(QIODevice::ReadOnly) && wchan.readAll().contains("wait_for_partner");
}

// The pages of a PDF, one word a page: "S5" the sheet of seed 5, "K5" its answer key, "-" a blank
// page; each sheet and key checked against the drill's draw on the way.
QString pageOrder(const QList<Page> &pages, int operation, int level)
{
    QStringList order;
    for (const Page &page : pages) {
        if (page.text.trimmed().isEmpty()) {
            order << "-";
            continue;
        }
        // An answer key is known by the word こたえ, which must therefore not appear on a plain
        // sheet.
        const bool key = page.text.contains(QStringLiteral("こたえ"));
        // The draw is made again from the seed printed on the page, so the numbers must fit the
        // seed shown. Whether it is the right seed is left to the caller, who compares the
        // returned order.
        compareSheet(page, drillsDraw(operation, level, quint32(page.seed)), quint32(page.seed), key);
        // A failed comparison inside compareSheet only leaves compareSheet, so the failure has to
        // be looked for here. The empty result then stops the walk through the pages.
        if (QTest::currentTestFailed())
            return {};
        order << (key ? "K" : "S") + QString::number(page.seed);
    }
    return order.join(u' ');
}

// A field of `pdfinfo`, "Creator" or "Title".
QString pdfInfo(const QString &pdf, const QString &field)
{
    // pdfinfo prints one "Field:   value" line for each entry. A field that is not there gives an
    // empty string, since captured(1) of a failed match is empty.
    const QString info = QString::fromUtf8(runTool("pdfinfo", {pdf}, QFileInfo(pdf).absolutePath()));
    // With MultilineOption ^ and $ stand for the ends of each line; without it only the first
    // field of the output could be found.
    const QRegularExpression line(QStringLiteral("^%1:\\s+(.*)$").arg(field), QRegularExpression::MultilineOption);
    return line.match(info).captured(1).trimmed();
}

} // namespace

// Tests share m_folder, which holds fixture.pdf from initTestCase and takes a few more files as
// tests run. Those that compare a folder's whole listing make a QTemporaryDir of their own, since
// files of other tests would upset the comparison.
class TestSheetCommand : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before the other slots, and runs none of them if it fails. Page 1 of
    // fixture.pdf is the sheet and page 2 its key; later tests count on that order.
    void initTestCase()
    {
        // One sheet and its key, for the tests of the file itself.
        QCOMPARE(runPelmora({"--sheet", "add", "easy", "--seed", "12345", "--answers", "--output", "fixture.pdf"},
                            m_folder.path()).status, 0);
    }

    void sheetsHoldTheDrillsDraw_data()
    {
        // The two names go to the command line, while the numbers operation and level go to
        // drillsDraw. They must mean the same: 0, 1, 2 for add, subtract, multiply and 0, 1 for
        // easy, hard.
        QTest::addColumn<QString>("operationName");
        QTest::addColumn<QString>("levelName");
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("answers");
        QTest::newRow("たし算 やさしい from 0") << "たし算" << "やさしい" << 0 << 0 << "左＋上" << 0u << 2 << true;
        // A day has 24 × 60 × 60 × 1000 = 86400000 milliseconds, so the last one is 86399999.
        QTest::newRow("add hard, last millisecond of a day")
            << "add" << "hard" << 0 << 1 << "左＋上" << 86399999u << 2 << true;
        QTest::newRow("ひき算 easy") << "ひき算" << "easy" << 1 << 0 << "左－上" << 20261215u << 2 << true;
        // The seed is 2^32 − 1, so the three sheets carry 4294967295, 0 and 1.
        QTest::newRow("subtract むずかしい, columns 0 and 20, seeds wrap to 0")
            << "subtract" << "むずかしい" << 1 << 1 << "左－上" << 4294967295u << 3 << true;
        QTest::newRow("ひき算 むずかしい, repeated columns")
            << "ひき算" << "むずかしい" << 1 << 1 << "左－上" << 777u << 2 << true;
        QTest::newRow("九九 やさしい") << "九九" << "やさしい" << 2 << 0 << "左×上" << 1u << 2 << true;
        // 2147483648 is 2^31, one more than a signed 32-bit integer holds; the seed has to stay
        // unsigned all the way to the page.
        QTest::newRow("multiply hard") << "multiply" << "hard" << 2 << 1 << "左×上" << 2147483648u << 2 << true;
        // The capitals in "Add" and "Easy" show that case does not matter in the names.
        QTest::newRow("sheets without keys") << "Add" << "Easy" << 0 << 0 << "左＋上" << 4000000000u << 3 << false;
    }
    void sheetsHoldTheDrillsDraw()
    {
        QFETCH(QString, operationName);
        QFETCH(QString, levelName);
        QFETCH(int, operation);
        QFETCH(int, level);
        QFETCH(QString, hint);
        QFETCH(quint32, seed);
        QFETCH(int, count);
        QFETCH(bool, answers);

        QStringList arguments{"--sheet", operationName, levelName, "--seed", QString::number(seed),
                              "--count", QString::number(count), "--output", "sheets.pdf"};
        if (answers)
            arguments << "--answers";
        const Finished run = runPelmora(arguments, m_folder.path());
        QCOMPARE(run.status, 0);

        const QList<Page> pages = readPdf(m_folder.filePath("sheets.pdf"));
        // With keys, sheet i is page 2i and its key page 2i + 1; three sheets then make six pages.
        // Without them sheet i is simply page i.
        const int pagesPerSheet = answers ? 2 : 1;
        QCOMPARE(pages.size(), count * pagesPerSheet);
        for (int i = 0; i < count; ++i) {
            const quint32 sheetSeed = seed + quint32(i); // modulo 2^32
            // One state serves both pages: the key has to answer the very sheet before it.
            const DrillState state = drillsDraw(operation, level, sheetSeed);
            const Page &sheet = pages[i * pagesPerSheet];
            QVERIFY(sheet.text.contains(hint));
            compareSheet(sheet, state, sheetSeed, false);
            if (answers)
                compareSheet(pages[i * pagesPerSheet + 1], state, sheetSeed, true);
            // Leaves at the first bad sheet, as a failure inside compareSheet does not end this
            // function by itself.
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Where the answer keys go: after each sheet, after all the sheets, or into a file of their own.
    void keysGoWhereAsked_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("sheetsFile"); // the pages of sheets.pdf
        QTest::addColumn<QString>("keysFile");   // the pages of keys.pdf, empty for no such file
        const QStringList atEnd{"--answers", "--keys-at-end"};
        // --answers-output asks for keys by itself, without --answers.
        const QStringList ownFile{"--answers-output", "keys.pdf"};
        QTest::newRow("no keys") << QStringList{} << 40u << 2 << "S40 S41" << "";
        QTest::newRow("each key after its sheet") << QStringList{"--answers"} << 40u << 2 << "S40 K40 S41 K41" << "";
        QTest::newRow("keys at the end") << atEnd << 40u << 2 << "S40 S41 K40 K41" << "";
        // After three sheets the keys would begin on page 4. The blank page moves them to page 5,
        // an odd page and so a new leaf when printed on both sides; two sheets need no such page.
        QTest::newRow("keys at the end, a blank page after an odd count")
            << atEnd << 40u << 3 << "S40 S41 S42 - K40 K41 K42" << "";
        // One is an odd count too: the key goes to page 3.
        QTest::newRow("one sheet, its key at the end") << atEnd << 40u << 1 << "S40 - K40" << "";
        QTest::newRow("keys at the end, seeds wrap")
            << atEnd << 4294967295u << 2 << "S4294967295 S0 K4294967295 K0" << "";
        QTest::newRow("keys in their own file") << ownFile << 40u << 3 << "S40 S41 S42" << "K40 K41 K42";
        // --answers adds nothing here. The keys are in keys.pdf alone, and sheets.pdf gets no
        // second copy.
        QTest::newRow("--answers with a keys file") << QStringList{"--answers"} + ownFile << 40u << 1 << "S40" << "K40";
    }
    void keysGoWhereAsked()
    {
        QFETCH(QStringList, options);
        QFETCH(quint32, seed);
        QFETCH(int, count);
        QFETCH(QString, sheetsFile);
        QFETCH(QString, keysFile);
        QTemporaryDir folder;

        const Finished run = runPelmora(QStringList{"--sheet", "multiply", "easy", "--seed", QString::number(seed),
                                                    "--count", QString::number(count), "--output", "sheets.pdf"}
                                            + options,
                                        folder.path());
        QCOMPARE(run.status, 0);
        // In the alphabetical order that filesIn returns.
        const QStringList written = keysFile.isEmpty() ? QStringList{"sheets.pdf"} : QStringList{"keys.pdf", "sheets.pdf"};
        QCOMPARE(filesIn(folder.path()), written);
        // 2 and 0 are multiply and easy, as in the command above, and must be changed together
        // with it.
        QCOMPARE(pageOrder(readPdf(folder.filePath("sheets.pdf")), 2, 0), sheetsFile);
        if (!keysFile.isEmpty())
            QCOMPARE(pageOrder(readPdf(folder.filePath("keys.pdf")), 2, 0), keysFile);
    }

    // The PDF's creator is the command line that makes the same files again (the clock's seed
    // included); its title names the keys' own file.
    void metadataMakesTheSheetsAgain_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("keysFile");
        QTest::addColumn<QString>("title");
        QTest::newRow("one sheet") << QStringList{"add", "easy", "--seed", "9"} << false << "たし算 やさしい";
        // No seed is given, so the run takes one from the clock. The creator has to name it, or
        // the second run would draw other sheets.
        QTest::newRow("clock seed, keys after each sheet")
            << QStringList{"九九", "むずかしい", "--count", "2", "--answers"} << false << "九九 むずかしい";
        // Here the seeds wrap after the first sheet, and the creator must still lead to the same
        // three.
        QTest::newRow("keys at the end")
            << QStringList{"subtract", "hard", "--seed", "4294967295", "--count", "3", "--answers", "--keys-at-end"}
            << false << "ひき算 むずかしい";
        QTest::newRow("keys in their own file")
            << QStringList{"ひき算", "やさしい", "--seed", "5", "--answers-output", "first-keys.pdf"} << true
            << "ひき算 やさしい";
    }
    void metadataMakesTheSheetsAgain()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, keysFile);
        QFETCH(QString, title);
        QTemporaryDir first, again;
        // The first run uses file names of its own, so that a creator copying the given arguments
        // could not pass the check of the second run's files below.
        const QStringList command = QStringList{"--sheet"} + arguments + QStringList{"--output", "first.pdf"};
        QCOMPARE(runPelmora(command, first.path()).status, 0);

        const QString creator = pdfInfo(first.filePath("first.pdf"), "Creator");
        QVERIFY2(creator.startsWith("pelmora --sheet "), qPrintable(creator));
        QCOMPARE(pdfInfo(first.filePath("first.pdf"), "Title"), title);
        if (keysFile) {
            // One command makes both files, so both carry the same creator; only the title tells
            // them apart.
            QCOMPARE(pdfInfo(first.filePath("first-keys.pdf"), "Creator"), creator);
            QCOMPARE(pdfInfo(first.filePath("first-keys.pdf"), "Title"), title + " こたえ");
        }

        // mid(1) drops the program's name and the rest becomes the arguments. Splitting at spaces
        // works because none of the arguments holds a space.
        QCOMPARE(runPelmora(creator.split(' ').mid(1), again.path()).status, 0);
        // The creator names fixed files, sheets.pdf and answers.pdf, whatever the first run's
        // files were called.
        const QStringList written = keysFile ? QStringList{"answers.pdf", "sheets.pdf"} : QStringList{"sheets.pdf"};
        QCOMPARE(filesIn(again.path()), written);
        // The text is compared rather than the bytes, as a PDF may also hold the time it was made.
        // The "-" sends pdftotext's result to standard output.
        auto textOf = [](const QString &pdf) {
            return runTool("pdftotext", {"-layout", pdf, "-"}, QFileInfo(pdf).absolutePath());
        };
        const QByteArray sheets = textOf(first.filePath("first.pdf"));
        // Two empty texts would be equal as well, so the first must be seen to hold a sheet.
        QVERIFY(sheets.contains("ばんごう"));
        QCOMPARE(textOf(again.filePath("sheets.pdf")), sheets);
        if (keysFile)
            QCOMPARE(textOf(again.filePath("answers.pdf")), textOf(first.filePath("first-keys.pdf")));
    }

    // Names that look different but are one file: the keys would replace the sheets.
    void oneFileUnderTwoNamesIsRefused_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("answersOutput");
        // Following the link leads to the same path, so comparing resolved paths is enough here.
        QTest::newRow("symbolic link to the sheets") << "sheets.pdf" << "link.pdf";
        // Both names are real paths to one file. Resolving them shows no difference; only the
        // file's identity does.
        QTest::newRow("hard link to the sheets") << "hard.pdf" << "sheets.pdf";
        // new.pdf does not exist yet, so there is no file to identify. The match shows only when
        // the folders real and via are resolved.
        QTest::newRow("a new file through a linked folder") << "real/new.pdf" << "via/new.pdf";
    }
    void oneFileUnderTwoNamesIsRefused()
    {
        QFETCH(QString, output);
        QFETCH(QString, answersOutput);
        QTemporaryDir folder;
        QFile old(folder.filePath("sheets.pdf"));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("yesterday's sheets") > 0);
        old.close();
        // The target is a relative name, which the system looks up from the folder of the link,
        // not from the test's working directory.
        QVERIFY(QFile::link("sheets.pdf", folder.filePath("link.pdf")));
        QCOMPARE(::link(QFile::encodeName(old.fileName()).constData(),
                        QFile::encodeName(folder.filePath("hard.pdf")).constData()), 0);
        QVERIFY(QDir(folder.path()).mkdir("real"));
        QVERIFY(QFile::link("real", folder.filePath("via")));
        const QStringList before = filesIn(folder.path());

        const Finished run = runPelmora(
            {"--sheet", "add", "easy", "--output", output, "--answers-output", answersOutput}, folder.path());
        // 2 is the status for a command line that cannot be carried out as written; a failed write
        // gives 1.
        QCOMPARE(run.status, 2);
        QVERIFY2(run.standardError.contains("--output and --answers-output name the same file"),
                 qPrintable(run.standardError));
        QCOMPARE(filesIn(folder.path()), before);
        // Looked at separately because filesIn does not go into folders.
        QVERIFY(QDir(folder.filePath("real")).isEmpty());
        QVERIFY(old.open(QIODevice::ReadOnly));
        // The other names lead to this same file, so its old content shows that none of them was
        // written through.
        QCOMPARE(old.readAll(), QByteArray("yesterday's sheets"));
    }

    // The sheet's lower part: fourteen days to fill in, below the grid, above the footer, on the
    // page; くみ and ばん on the name's line.
    void logFitsBelowTheGrid()
    {
        // Boxes are in points with y growing downwards, so a smaller top() is higher on the page.
        const QList<Word> words = wordsOn(m_folder.filePath("fixture.pdf"), 1);
        const QList<Word> footer = wordsNamed(words, "シート");
        QCOMPARE(footer.size(), 1);
        const QList<Word> headings =
            wordsNamed(words, "ひづけ") + wordsNamed(words, "タイム") + wordsNamed(words, "まちがい");
        // Three headings over each of two blocks, one block for a week.
        QCOMPARE(headings.size(), 6);
        // The highest heading marks the border between grid and log; numbers are sorted into one
        // or the other by it.
        const qreal logTop = std::min_element(headings.begin(), headings.end(), [](const Word &a, const Word &b) {
                                 return a.box.top() < b.box.top();
                             })->box.top();

        // The grid's numbers above the log, the log's days below its headings.
        static const QRegularExpression number(QStringLiteral("^\\d+$"));
        qreal gridBottom = 0;
        QList<Word> days;
        for (const Word &word : words) {
            // The footer is left out with a point to spare, because the seed printed there is a
            // number too and would pass for a day.
            if (!number.match(word.text).hasMatch() || word.box.top() > footer[0].box.top() - 1)
                continue;
            if (word.box.top() < logTop)
                gridBottom = std::max(gridBottom, word.box.bottom());
            else
                days << word;
        }
        // A gridBottom still at 0 would mean that no number was found above the log, and the
        // comparison would say nothing.
        QVERIFY2(gridBottom > 0 && gridBottom < logTop, qPrintable(QString::number(gridBottom)));
        QCOMPARE(days.size(), 14);
        // Sorted by value; as text, 10 would come before 2. After this, day n is days[n - 1].
        std::sort(days.begin(), days.end(),
                  [](const Word &a, const Word &b) { return a.text.toInt() < b.text.toInt(); });
        for (int day = 1; day <= 14; ++day) {
            const Word &word = days[day - 1];
            QCOMPARE(word.text, QString::number(day));
            // 595 points is the width of an A4 page.
            QVERIFY2(word.box.bottom() < footer[0].box.top() && word.box.right() < 595, qPrintable(word.text));
            // Days 1 and 8 open a block and have no day above them: day 8 follows day 7 in the
            // list but stands at the top of the second block.
            if (day % 7 != 1) { // under the day before, in the same block, with room to write between
                const Word &above = days[day - 2];
                QVERIFY2(std::abs(word.box.left() - above.box.left()) < 3 * PointsPerMm, qPrintable(word.text));
                QVERIFY2(word.box.center().y() - above.box.center().y() >= 6 * PointsPerMm, qPrintable(word.text));
            }
            // Day 8 is compared with day 1, day 14 with day 7: the same row, and at least 50 mm to
            // the right, which leaves the first week its space to write in.
            if (day > 7) { // the second week beside the first
                QVERIFY(word.box.left() > days[day - 8].box.right() + 50 * PointsPerMm);
                QVERIFY(std::abs(word.box.center().y() - days[day - 8].box.center().y()) < 1);
            }
        }

        const QList<Word> name = wordsNamed(words, "なまえ");
        const QList<Word> classBox = wordsNamed(words, "くみ");
        const QList<Word> numberBox = wordsNamed(words, "ばん");
        QVERIFY(name.size() == 1 && classBox.size() == 1 && numberBox.size() == 1);
        // The lower edges may differ by less than a point; the upper ones are not compared.
        QVERIFY(std::abs(classBox[0].box.bottom() - name[0].box.bottom()) < 1);
        QVERIFY(std::abs(numberBox[0].box.bottom() - name[0].box.bottom()) < 1);
        // From left to right: なまえ, くみ, ばん, with no overlap.
        QVERIFY(name[0].box.right() < classBox[0].box.left() && classBox[0].box.right() < numberBox[0].box.left());
        QVERIFY(numberBox[0].box.right() < 595);
    }

    void clockSeedIsShownOnTheSheet()
    {
        // The clock is read on both sides of the run, so the seed the program takes must lie
        // between the two readings.
        const quint32 before = MillisecondsOfDay(std::chrono::system_clock::now());
        QCOMPARE(runPelmora({"--sheet", "九九", "やさしい", "--answers", "--output", "clock.pdf"}, m_folder.path()).status, 0);
        const quint32 after = MillisecondsOfDay(std::chrono::system_clock::now());

        const QList<Page> pages = readPdf(m_folder.filePath("clock.pdf"));
        QCOMPARE(pages.size(), 2);
        const qint64 seed = pages[0].seed;
        // The milliseconds of the day start again at 0 at midnight, so a run across it gives an
        // after smaller than before. A plain before <= seed <= after would fail then.
        QVERIFY2(isClockSeedBetween(seed, before, after), qPrintable(QString::number(seed)));
        const DrillState state = drillsDraw(2, 0, quint32(seed));
        compareSheet(pages[0], state, quint32(seed), false);
        if (!QTest::currentTestFailed())
            compareSheet(pages[1], state, quint32(seed), true);
    }

    void badCommandLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // 2 where the command line itself is refused, 1 where it is understood but a file cannot
        // be written.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString out = "--output";
        QTest::newRow("unknown operation") << QStringList{"--sheet", "divide", "easy", out, "x.pdf"} << 2 << "unknown operation 'divide'";
        QTest::newRow("level as operation") << QStringList{"--sheet", "やさしい", "easy", out, "x.pdf"} << 2 << "unknown operation 'やさしい'";
        QTest::newRow("unknown level") << QStringList{"--sheet", "add", "medium", out, "x.pdf"} << 2 << "unknown level 'medium'";
        QTest::newRow("no level") << QStringList{"--sheet", "add", out, "x.pdf"} << 2 << "OPERATION and a LEVEL";
        QTest::newRow("three names") << QStringList{"--sheet", "add", "easy", "hard", out, "x.pdf"} << 2 << "OPERATION and a LEVEL";
        QTest::newRow("seed -1") << QStringList{"--sheet", "add", "easy", "--seed", "-1", out, "x.pdf"} << 2 << "seed must be a whole number from 0 to 4294967295, not '-1'";
        // 4294967296 is one above the highest seed. Cut to 32 bits it would become 0 and draw a
        // sheet nobody asked for.
        QTest::newRow("seed 2^32") << QStringList{"--sheet", "add", "easy", "--seed", "4294967296", out, "x.pdf"} << 2 << "not '4294967296'";
        // The value would be in range; the sign alone is refused.
        QTest::newRow("seed +5") << QStringList{"--sheet", "add", "easy", "--seed", "+5", out, "x.pdf"} << 2 << "not '+5'";
        QTest::newRow("seed 12x") << QStringList{"--sheet", "add", "easy", "--seed", "12x", out, "x.pdf"} << 2 << "not '12x'";
        QTest::newRow("empty seed") << QStringList{"--sheet", "add", "easy", "--seed", "", out, "x.pdf"} << 2 << "not ''";
        // 0 and 501 lie just outside the allowed 1 to 500.
        QTest::newRow("count 0") << QStringList{"--sheet", "add", "easy", "--count", "0", out, "x.pdf"} << 2 << "count must be a whole number from 1 to 500, not '0'";
        QTest::newRow("count 501") << QStringList{"--sheet", "add", "easy", "--count", "501", out, "x.pdf"} << 2 << "not '501'";
        QTest::newRow("count ten") << QStringList{"--sheet", "add", "easy", "--count", "ten", out, "x.pdf"} << 2 << "not 'ten'";
        QTest::newRow("no output") << QStringList{"--sheet", "add", "easy", "--seed", "5"} << 2 << "--output FILE.pdf is missing";
        QTest::newRow("unknown option") << QStringList{"--sheet", "add", "easy", "--colour", "red", out, "x.pdf"} << 2 << "Unknown option 'colour'";
        // --sheet is refused in second place even though the names after it are good.
        QTest::newRow("--sheet not first") << QStringList{"--record", "--sheet", "add", "easy"} << 2 << "--sheet must be the first option";
        // Qt's own options are not Qt's here: no display is looked for, nothing is drawn mirrored.
        QTest::newRow("Qt's -platform") << QStringList{"--sheet", "add", "easy", "-platform", "xcb", out, "x.pdf"} << 2 << "Unknown option";
        QTest::newRow("Qt's -reverse") << QStringList{"--sheet", "add", "easy", "-reverse", out, "x.pdf"} << 2 << "Unknown option";
        QTest::newRow("--keys-at-end without keys") << QStringList{"--sheet", "add", "easy", "--keys-at-end", out, "x.pdf"} << 2 << "--keys-at-end places the answer keys: add --answers";
        QTest::newRow("--keys-at-end and a keys file") << QStringList{"--sheet", "add", "easy", "--answers", "--keys-at-end", out, "x.pdf", "--answers-output", "k.pdf"} << 2 << "--keys-at-end and --answers-output both say where the answer keys go";
        QTest::newRow("keys file without a name") << QStringList{"--sheet", "add", "easy", out, "x.pdf", "--answers-output", ""} << 2 << "--answers-output needs a file name";
        // A file for the keys does not stand in for the sheets' own file.
        QTest::newRow("keys file without --output") << QStringList{"--sheet", "add", "easy", "--answers-output", "k.pdf"} << 2 << "--output FILE.pdf is missing";
        QTest::newRow("both to standard output") << QStringList{"--sheet", "add", "easy", out, "-", "--answers-output", "-"} << 2 << "cannot both write to standard output";
        QTest::newRow("keys over the sheets") << QStringList{"--sheet", "add", "easy", out, "x.pdf", "--answers-output", "x.pdf"} << 2 << "--output and --answers-output name the same file";
        // Neither file exists yet and the two texts differ, but both paths lead to x.pdf in the
        // working directory. The folder used on the way is made by the test.
        QTest::newRow("keys over the sheets, by another way") << QStringList{"--sheet", "add", "easy", out, "./x.pdf", "--answers-output", "folder/../x.pdf"} << 2 << "name the same file";
        // Both files are drawn before either is put in place: no sheets without their keys.
        QTest::newRow("keys into a missing folder") << QStringList{"--sheet", "add", "easy", out, "x.pdf", "--answers-output", "no/such/k.pdf"} << 1 << "cannot write 'no/such/k.pdf'";
        // The sheets could be written here, yet x.pdf must not be left behind when the keys fail.
        QTest::newRow("keys into a folder") << QStringList{"--sheet", "add", "easy", out, "x.pdf", "--answers-output", "folder"} << 1 << "cannot write 'folder'";
        QTest::newRow("missing folder") << QStringList{"--sheet", "add", "easy", out, "no/such/x.pdf"} << 1 << "cannot write 'no/such/x.pdf'";
        QTest::newRow("output is a folder") << QStringList{"--sheet", "add", "easy", out, "folder"} << 1 << "cannot write 'folder'";
    }
    void badCommandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir folder;
        // Some rows name this folder as an output or pass through it; for the others it is just an
        // entry that must survive.
        QVERIFY(QDir(folder.path()).mkdir("folder"));

        const Finished run = runPelmora(arguments, folder.path());
        QCOMPARE(run.status, status);
        QVERIFY2(run.standardError.contains("pelmora: ") && run.standardError.contains(message),
                 qPrintable(run.standardError));
        // The same check serves both statuses: even a run that fails while writing leaves the
        // folder as it was.
        QCOMPARE(filesIn(folder.path()), QStringList{"folder"}); // nothing written, nothing left over
    }

    // What is not a regular file is never replaced or written through: a FIFO's reader gets
    // nothing from the program, a device stays a device. The devices are made in the test's
    // folder (as root only), never taken from /dev.
    void specialFilesAreLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("keysFile"); // the special file named for the keys, the sheets to a file
        const QString fifo = "it is a FIFO (named pipe), not a regular file";
        const QString device = "it is a character device, not a regular file";
        // With a reader waiting, opening the FIFO for writing would succeed at once and the PDF
        // would go to that reader.
        QTest::newRow("FIFO with a reader") << "reader" << fifo << false;
        // Without a reader a blocking open would never return, so this row also shows that the
        // program does not wait.
        QTest::newRow("FIFO without a reader") << "FIFO" << fifo << false;
        QTest::newRow("character device") << "device" << device << false;
        QTest::newRow("link to a character device") << "link" << "it is a symbolic link to a character device" << false;
        // The sheets could go to sheets.pdf here, but they must not appear when the keys are
        // refused.
        QTest::newRow("keys into a FIFO with a reader") << "reader" << fifo << true;
        QTest::newRow("keys into a character device") << "device" << device << true;
    }
    void specialFilesAreLeftAlone()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(bool, keysFile);
        QTemporaryDir folder;
        const QString path = folder.filePath("p.pdf");
        const QByteArray name = QFile::encodeName(path);
        if (kind == "reader" || kind == "FIFO") {
            QVERIFY(::mkfifo(name.constData(), 0644) == 0);
        } else {
            // For "link" the device is named null and p.pdf becomes a symbolic link to it; for
            // "device" p.pdf is the device itself.
            const QString device = kind == "link" ? folder.filePath("null") : path;
            // Making a device node needs root. The skip ends only this row, and the FIFO rows run
            // for every user.
            if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("only root can make a device node");
            if (kind == "link")
                QVERIFY(QFile::link(device, path));
        }
        QProcess reader;
        if (kind == "reader") {
            // cat opens the FIFO for reading and sleeps there until someone opens it for writing.
            reader.start("cat", {path});
            QVERIFY(reader.waitForStarted());
            // A started process has not yet opened the FIFO. Going on before cat sleeps in its
            // open could turn this row into the one without a reader.
            QTRY_VERIFY_WITH_TIMEOUT(waitsForAWriter(reader.processId()), 30000);
        }
        const QStringList before = filesIn(folder.path());
        const struct stat old = statusOf(path);
        // For a link this is the device behind it, otherwise the same file as path. Both are
        // recorded, so that replacing the link and replacing its target would each be seen.
        const QString target = QFileInfo(path).canonicalFilePath();
        const struct stat oldTarget = statusOf(target);

        const QStringList outputs = keysFile ? QStringList{"--output", "sheets.pdf", "--answers-output", "p.pdf"}
                                             : QStringList{"--output", "p.pdf"};
        const Finished run = runPelmora(QStringList{"--sheet", "add", "easy"} + outputs, folder.path());

        QCOMPARE(run.status, 1);
        QVERIFY2(run.standardError.contains("pelmora: cannot write 'p.pdf': " + message),
                 qPrintable(run.standardError));
        QCOMPARE(filesIn(folder.path()), before);
        // A new file moved over the name would have another inode, and a regular file another
        // mode.
        QCOMPARE(statusOf(path).st_ino, old.st_ino);
        QCOMPARE(statusOf(path).st_mode, old.st_mode);
        QCOMPARE(statusOf(target).st_ino, oldTarget.st_ino);
        // st_rdev is the number of the device a node stands for: it must be the same device still,
        // not just some node.
        QCOMPARE(statusOf(target).st_rdev, oldTarget.st_rdev);
        if (kind == "reader" || kind == "FIFO") {
            // Opened without blocking: a waiting reader lets it open, and then gets only our bytes.
            const int fifo = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            // With O_NONBLOCK the open for writing fails when nobody reads. It succeeds for
            // "reader" only if cat is still waiting, which it would not be had the program opened
            // the FIFO.
            QCOMPARE(fifo >= 0, kind == "reader");
            if (fifo >= 0) {
                QCOMPARE(::write(fifo, "ours", 4), ssize_t(4));
                ::close(fifo);
                // Closing the only writer gives cat its end of file, so it can finish. Had the
                // program written something, it would stand before "ours" in the output.
                QVERIFY(reader.waitForFinished(30000));
                QCOMPARE(reader.readAllStandardOutput(), QByteArray("ours"));
            }
        }
    }

    // "--output -": the whole PDF on standard output, for a pipe; no file named "-".
    void standardOutputForPipes()
    {
        QTemporaryDir folder;
        Finished run;
        // runTool returns the standard output, which is the PDF itself here; status and messages
        // go to run.
        const QByteArray pdf = runTool(PELMORA_EXECUTABLE, {"--sheet", "九九", "hard", "--seed", "77", "--answers",
                                                            "--output", "-"}, folder.path(), &run);
        QCOMPARE(run.status, 0);
        // Checked before piped.pdf is written below, as that file would otherwise be in the list.
        QCOMPARE(filesIn(folder.path()), QStringList());
        QVERIFY(pdf.startsWith("%PDF-"));
        // trimmed() allows for a line end after the final marker.
        QVERIFY(pdf.trimmed().endsWith("%%EOF"));
        // readPdf takes a file name, so the bytes are put into a file first.
        QFile file(folder.filePath("piped.pdf"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
        file.close();
        const QList<Page> pages = readPdf(file.fileName());
        QCOMPARE(pages.size(), 2);
        const DrillState state = drillsDraw(2, 1, 77);
        compareSheet(pages[0], state, 77, false);
        if (!QTest::currentTestFailed())
            compareSheet(pages[1], state, 77, true);

        // A real shell pipe this time. bash takes the argument after the script as $0, so the
        // program's path needs no quoting inside the script. wc prints the number of bytes that
        // arrived.
        const QByteArray count = runTool("bash", {"-c", "\"$0\" --sheet add easy --seed 77 --output - | wc -c",
                                                  PELMORA_EXECUTABLE}, folder.path());
        QVERIFY2(count.trimmed().toLongLong() > 1000, count.constData());
    }

    // Either file can go down the pipe while the other goes to a file.
    void oneOfTwoFilesToStandardOutput_data()
    {
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<QString>("piped");
        QTest::addColumn<QString>("written"); // the pages of the file written
        // The first column of page names is what comes down the pipe, the second what f.pdf holds;
        // the next row swaps them.
        QTest::newRow("sheets down the pipe") << QStringList{"--output", "-", "--answers-output", "f.pdf"} << "S77 S78" << "K77 K78";
        QTest::newRow("keys down the pipe") << QStringList{"--output", "f.pdf", "--answers-output", "-"} << "K77 K78" << "S77 S78";
    }
    void oneOfTwoFilesToStandardOutput()
    {
        QFETCH(QStringList, outputs);
        QFETCH(QString, piped);
        QFETCH(QString, written);
        QTemporaryDir folder;
        Finished run;
        const QByteArray pdf = runTool(PELMORA_EXECUTABLE, QStringList{"--sheet", "add", "hard", "--seed", "77", "--count", "2"} + outputs,
                                       folder.path(), &run);
        QCOMPARE(run.status, 0);
        // Only the named file: the "-" must not become one. piped.pdf is made after this check.
        QCOMPARE(filesIn(folder.path()), QStringList{"f.pdf"});
        QFile file(folder.filePath("piped.pdf"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
        file.close();
        // 0 and 1 are add and hard, as in the command above.
        QCOMPARE(pageOrder(readPdf(file.fileName()), 0, 1), piped);
        QCOMPARE(pageOrder(readPdf(folder.filePath("f.pdf")), 0, 1), written);
    }

    // A PDF is no text for a terminal: refused there (script(1) gives the command one), and the
    // other file is not written either.
    void standardOutputThatIsATerminalIsRefused_data()
    {
        // One string rather than a list, because it becomes part of a shell command.
        QTest::addColumn<QString>("outputs");
        QTest::addColumn<QString>("message");
        QTest::newRow("sheets") << "--output -" << "--output - writes the PDF to standard output, which is a terminal here";
        QTest::newRow("keys") << "--output x.pdf --answers-output -" << "--answers-output - writes the PDF to standard output, which is a terminal here";
    }
    void standardOutputThatIsATerminalIsRefused()
    {
        QFETCH(QString, outputs);
        QFETCH(QString, message);
        QTemporaryDir folder;
        Finished run;
        // -e makes script end with the command's own status, which is checked below, and -q keeps
        // its own lines out. The recording goes to /dev/null, so script leaves no file in the
        // folder.
        const QByteArray shown = runTool("script", {"-qec", QStringLiteral("'%1' --sheet add easy %2")
                                                                .arg(PELMORA_EXECUTABLE, outputs), "/dev/null"},
                                         folder.path(), &run);
        QCOMPARE(run.status, 2);
        // The program's messages go to the same terminal, so they are looked for in what script
        // shows and not in run.standardError.
        QVERIFY2(shown.contains(message.toUtf8()) && !shown.contains("%PDF"), shown.constData());
        QCOMPARE(filesIn(folder.path()), QStringList());
    }

    // A name in bytes that are not UTF-8 would be written under another name: refused, with nothing written.
    void outputNameNotUtf8IsRefused()
    {
        QTemporaryDir folder;
        Finished run;
        // printf makes the byte 0xFF, which no UTF-8 text contains. The shell builds the name
        // because the arguments given to runTool are Unicode strings and cannot carry that byte.
        // exec puts the program in bash's place, so the status is its own.
        runTool("bash", {"-c", "exec \"$0\" --sheet add easy --output \"$(printf 'x\\377.pdf')\"", PELMORA_EXECUTABLE},
                folder.path(), &run);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.standardError.contains("is not valid UTF-8"), qPrintable(run.standardError));
        // Hidden entries are asked for as well, so a temporary file with a leading dot would be
        // seen too.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void failedWriteKeepsTheOldFiles_data()
    {
        QTest::addColumn<QStringList>("keys");
        // This command does not name keys.pdf at all, so the old one must stay as a file that is
        // none of its business.
        QTest::newRow("keys after the sheets") << QStringList{"--answers"};
        QTest::newRow("keys in a second file") << QStringList{"--answers-output", "keys.pdf"};
    }
    void failedWriteKeepsTheOldFiles()
    {
        QFETCH(QStringList, keys);
        // Writes beyond 8 KiB fail (EFBIG instead of the signal), after the PDF has begun.
        QTemporaryDir folder;
        // Both files start with a content of their own, so a lost, emptied or swapped file shows
        // when they are read back.
        for (const QString name : {"sheets.pdf", "keys.pdf"}) {
            QFile old(folder.filePath(name));
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("yesterday's " + name.toUtf8()) > 0);
        }

        Finished run;
        // An ignored signal stays ignored across exec, so the write returns an error to the
        // program instead of ending it. Twenty sheets take the PDF well past the limit.
        runTool("bash", QStringList{"-c", "ulimit -f 8; trap '' XFSZ; exec \"$0\" \"$@\"", PELMORA_EXECUTABLE, "--sheet",
                                    "add", "easy", "--count", "20", "--output", "sheets.pdf"} + keys,
                folder.path(), &run);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.standardError.contains("pelmora: cannot write 'sheets.pdf'"), qPrintable(run.standardError));
        // The extra parentheses are needed because the macro would take the comma between the
        // braces for the end of an argument.
        QCOMPARE(filesIn(folder.path()), (QStringList{"keys.pdf", "sheets.pdf"})); // no temporary file left
        for (const QString name : {"sheets.pdf", "keys.pdf"}) {
            QFile old(folder.filePath(name));
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), "yesterday's " + name.toUtf8());
        }
    }

    void faceIsEmbedded()
    {
        const QByteArray fonts = runTool("pdffonts", {m_folder.filePath("fixture.pdf")}, m_folder.path());
        // pdffonts prints a table: each line after the two heading lines describes one font of the
        // file.
        const QList<QByteArray> lines = fonts.trimmed().split('\n');
        QVERIFY2(lines.size() > 2, fonts.constData()); // two heading lines, then one per font
        for (const QByteArray &line : lines.mid(2)) {
            // The type of a font can itself be two words, such as "CID TrueType", so columns are
            // safe to count only from the two ends.
            const QList<QByteArray> columns = line.simplified().split(' ');
            // An embedded subset has a tag and a plus sign before the name of its face, hence
            // endsWith.
            QVERIFY2(columns[0].endsWith("IPAPGothic"), line.constData());
            // Counted from the end: two numbers of the object, then uni, sub and emb, which makes
            // emb the fifth.
            QVERIFY2(columns.size() > 5 && columns[columns.size() - 5] == "yes", line.constData()); // emb
        }
    }

    void onlyTheAnswerKeyIsBlue()
    {
        // Makes page-1.png, the sheet, and page-2.png, its key, in the shared folder. At 30 dots
        // an inch an A4 page is about 248 by 351 pixels, few enough to look at one by one.
        runTool("pdftoppm", {"-r", "30", "-f", "1", "-l", "2", "-png", "fixture.pdf", "page"}, m_folder.path());
        auto bluePixels = [&](const QString &file) {
            const QImage image(m_folder.filePath(file));
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor colour = image.pixelColor(x, y);
                    // Adds 1 for each pixel whose blue is clearly above both other colours. Grey
                    // edges of black print have nearly equal parts and do not count.
                    count += colour.blue() > colour.red() + 60 && colour.blue() > colour.green() + 40;
                }
            return count;
        };
        QCOMPARE(bluePixels("page-1.png"), 0);
        // Page 1 may have no blue pixel at all, while the key needs more than a few stray ones.
        QVERIFY(bluePixels("page-2.png") > 100);
    }

    void cellsLeaveRoomForHandwriting()
    {
        // The centres of the column numbers (one line) and of the row numbers (one column) on the
        // first sheet, in points, as pdftotext places the words.
        const QString boxes = QString::fromUtf8(runTool(
            "pdftotext", {"-bbox", "-f", "1", "-l", "1", "fixture.pdf", "-"}, m_folder.path()));
        // Takes only words made of digits and captures the four edges of their boxes; headings and
        // names on the sheet do not match.
        static const QRegularExpression word(
            QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">\\d+</word>"));
        QList<QPointF> centres;
        for (const auto &match : word.globalMatch(boxes))
            centres << QPointF((match.captured(1).toDouble() + match.captured(3).toDouble()) / 2,
                               (match.captured(2).toDouble() + match.captured(4).toDouble()) / 2);
        // The top line first; the row numbers lie left of its first number, the footer's seed below.
        std::sort(centres.begin(), centres.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); });
        // There must be a number for each column and each row; further ones, such as the seed in
        // the footer, may follow.
        QVERIFY(centres.size() >= 2 * HeaderCount);
        QList<qreal> columns, rows;
        // After the sort by height the first HeaderCount centres are the line of column numbers
        // and the next HeaderCount the row numbers. Whatever lies lower is not looked at.
        for (const QPointF &centre : centres.mid(0, HeaderCount))
            columns << centre.x();
        for (const QPointF &centre : centres.mid(HeaderCount, HeaderCount))
            rows << centre.y();
        // The columns were ordered by height, which says nothing about left and right. The rows
        // are in order already.
        std::sort(columns.begin(), columns.end());

        // 14 / 25.4 × 72 is about 39.7 points.
        const qreal minimum = 14 / 25.4 * 72; // 14 mm in points
        // The distance between neighbouring centres is the width or height of a cell, so each cell
        // of the grid has at least 14 mm both ways.
        for (int i = 1; i < HeaderCount; ++i) {
            QVERIFY2(columns[i] - columns[i - 1] >= minimum, qPrintable(QString::number(columns[i] - columns[i - 1])));
            QVERIFY2(rows[i] - rows[i - 1] >= minimum, qPrintable(QString::number(rows[i] - rows[i - 1])));
        }
        // 595 by 842 points; only the last column and row need checking, as the others lie before
        // them.
        QVERIFY(columns.last() < 595 && rows.last() < 842); // on the A4 page
    }

private:
    // Removed with all its files when the test object is destroyed.
    QTemporaryDir m_folder;
};

// Starts a QCoreApplication only, so the test itself needs no display either.
QTEST_GUILESS_MAIN(TestSheetCommand)
#include "test_sheet_command.moc"
