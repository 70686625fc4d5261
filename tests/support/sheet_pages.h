// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Reading printed sheets back: a PDF's pages as pdftotext lays them out (poppler-utils), and the
// comparison of a page with the problem that the drill itself draws for a seed.

#include "drill/drill_state.h"
#include "drill/problem.h"
#include "drill/random_source.h"

#include <QtTest>

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace sheet_pages {

using namespace drill;

inline constexpr int Watchdog = 120000; // ms: turns a hang into a failure

struct Finished {
    int status = -1;
    QString standardError;
};

// Runs a program to its end; fails the test when it does not start or end.
inline QByteArray runTool(const QString &program, const QStringList &arguments, const QString &folder,
                   Finished *finished = nullptr)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name)); // the sheet command needs no display
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(Watchdog) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        qWarning() << program << arguments << "did not end normally:" << process.errorString();
        return {};
    }
    if (finished) {
        finished->status = process.exitCode();
        finished->standardError = QString::fromUtf8(process.readAllStandardError());
    }
    return process.readAllStandardOutput();
}

// The problem the drill window shows after its random source was seeded with this seed.
inline DrillState drillsDraw(int operation, int level, quint32 seed)
{
    DrillState state;
    ResetState(state);
    RandomSource random{seed};
    DrawProblem(state, random, operation, level);
    return state;
}

// What a page shows, as pdftotext lays it out: the numbers of the grid and the footer's seed
// (「シート ばんごう S」).
struct Page {
    QString text;
    QList<int> top;         // the ten column numbers
    QList<QList<int>> rows; // each row's number, then its answers on an answer key
    qint64 seed = -1;
};

inline Page readPage(const QString &text)
{
    Page page;
    page.text = text;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    static const QRegularExpression cornerSign(QStringLiteral("^[＋－]$"));
    for (const QString &line : text.split(u'\n')) {
        QList<int> numbers;
        bool gridLine = true;
        for (const QString &word : line.split(space, Qt::SkipEmptyParts)) {
            if (number.match(word).hasMatch())
                numbers << word.toInt();
            else if (!cornerSign.match(word).hasMatch())
                gridLine = false;
        }
        if (!gridLine || numbers.isEmpty())
            continue;
        if (page.top.isEmpty())
            page.top = numbers;
        else
            page.rows << numbers;
    }
    static const QRegularExpression seed(QStringLiteral("シート\\s+ばんごう\\s+(\\d+)"));
    if (const auto match = seed.match(text); match.hasMatch())
        page.seed = match.captured(1).toLongLong();
    return page;
}

inline QList<Page> readPdf(const QString &path)
{
    const QString text = QString::fromUtf8(runTool(QStringLiteral("pdftotext"),
                                                   {QStringLiteral("-layout"), path, QStringLiteral("-")},
                                                   QFileInfo(path).absolutePath()));
    QList<Page> pages;
    const QStringList texts = text.split(u'\f');
    for (qsizetype i = 0; i + 1 < texts.size(); ++i) // the text after the last form feed is no page
        pages << readPage(texts[i]);
    return pages;
}

inline QList<int> headers(const IntArray<HeaderCount> &numbers) { return QList<int>(numbers.items.begin(), numbers.items.end()); }

inline QList<int> answerRow(const DrillState &state, int r)
{
    QList<int> row{state.RowNums[r]};
    for (int c = 1; c <= HeaderCount; ++c)
        row << state.Answers[(r - 1) * HeaderCount + c];
    return row;
}

// Checks one sheet page (or answer key page) against the drawn problem.
inline void compareSheet(const Page &page, const DrillState &state, quint32 seed, bool answerKey)
{
    QCOMPARE(page.seed, qint64(seed));
    QCOMPARE(page.top, headers(state.ColNums));
    QCOMPARE(page.rows.size(), HeaderCount);
    for (int r = 1; r <= HeaderCount; ++r) {
        if (answerKey)
            QCOMPARE(page.rows[r - 1], answerRow(state, r));
        else
            QCOMPARE(page.rows[r - 1], QList<int>{state.RowNums[r]}); // empty cells
    }
    QCOMPARE(page.text.contains(QStringLiteral("こたえ")), answerKey);
    QVERIFY2(page.text.contains(QStringLiteral("くみ")) && page.text.contains(QStringLiteral("ばん")),
             qPrintable(page.text));
    // The two weeks' log, in two blocks of seven days, on the sheet only.
    for (const QString &heading : {QStringLiteral("ひづけ"), QStringLiteral("タイム"), QStringLiteral("まちがい")})
        QCOMPARE(page.text.count(heading), answerKey ? 0 : 2);
    QVERIFY2(!page.text.contains(QStringLiteral("--sheet")), qPrintable(page.text)); // for a child: the seed alone
}

// The words on a page as pdftotext places them, in points from the top left corner.
struct Word {
    QString text;
    QRectF box;
};
inline QList<Word> wordsOn(const QString &pdf, int page)
{
    const QString boxes = QString::fromUtf8(runTool(
        "pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"},
        QFileInfo(pdf).absolutePath()));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> words;
    for (const auto &match : word.globalMatch(boxes)) {
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        words << Word{match.captured(5), QRectF(topLeft, bottomRight)};
    }
    return words;
}

inline QList<Word> wordsNamed(const QList<Word> &words, const QString &text)
{
    QList<Word> found;
    std::copy_if(words.begin(), words.end(), std::back_inserter(found), [&](const Word &w) { return w.text == text; });
    return found;
}

inline constexpr qreal PointsPerMm = 72 / 25.4;

// Whether a seed is a clock reading taken between two others (milliseconds of the day).
inline bool isClockSeedBetween(qint64 seed, quint32 before, quint32 after)
{
    if (after < before) // across midnight
        return (seed >= before && seed < 86400000) || (seed >= 0 && seed <= after);
    return seed >= before && seed <= after;
}

} // namespace sheet_pages
