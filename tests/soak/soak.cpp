// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Many whole drills in one window, in one process, as a child who never closes the program would
// play them: start, a hundred answers with some wrong ones and some that are no number at all,
// the end display with its picture and sound, and now and then a media file missing or broken in
// between. Every drill is checked as it goes; at the end the resident memory after the first ten
// drills is compared with the memory after the last.
//
//   pelmora_soak [drills]     (1000 when not given; at least 11)
//
// Exits 0 when every drill played as it should and the resident memory grew by less than 1 MiB.
// In a build with AddressSanitizer, which keeps freed memory in quarantine on purpose, the heap
// in use is judged instead, and LeakSanitizer looks for leaks at exit.

#include "tests/support/drill_window_fixture.h"
#include "tests/support/message_box_catcher.h"
#include "tests/support/sanitizer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

constexpr qint64 AllowedGrowth = 1024 * 1024;
constexpr int BaselineDrills = 10;

// Bytes the heap has handed out and not taken back: it tells a leak or a growing list apart
// from pages that the allocator keeps for later. The sanitizer's allocator counts them without
// its quarantine of freed blocks.
qint64 heapInUseBytes()
{
#ifdef PELMORA_UNDER_ASAN
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 heap = mallinfo2();
    return qint64(heap.uordblks + heap.hblkhd);
#endif
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

// What can be wrong with the media files during one drill, and the error box it must bring.
struct MediaFault {
    const char *description;
    const char *file;
    std::optional<QByteArray> content; // none: the file is missing
    QString expectedError;             // the box's text, or a part of it for the sound's texts
    bool exactText;

    bool shownAtStart() const { return QLatin1String(file) == QLatin1String("mascot.bmp"); }
};

const std::vector<MediaFault> &mediaFaults()
{
    static const std::vector<MediaFault> faults = {
        {"no start picture", "mascot.bmp", std::nullopt,
         QStringLiteral("ファイル mascot.bmp は開けません."), true},
        {"a 5-byte reward picture", "maru1.bmp", QByteArray("BM\0\0\0", 5),
         QStringLiteral("ストリームからの読み込みエラー."), true},
        {"text for a reward picture", "maru1.bmp", QByteArray("this is no picture, only text\n"),
         QStringLiteral("ビットマップイメージが不正です."), true},
        {"an empty reward picture", "maru1.bmp", QByteArray(), QString(), true},
        {"no reward sound", "maru1.wav", std::nullopt, QStringLiteral("maru1.wav"), false},
        {"text for a reward sound", "maru1.wav", QByteArray("this is no sound either\n"),
         QStringLiteral("WAVE"), false},
    };
    return faults;
}

// The drill window in the fixture's folder, whose media files each drill puts back (and some
// drills break). Every error box is closed as soon as it opens and its text kept.
class Soak {
public:
    // Plays drill number 1, 2, ...; returns an empty text or what went wrong. Every fourth
    // drill has the next of the media faults; the wrong answers differ from drill to drill.
    QString playDrill(int number)
    {
        m_window.folder.restore();
        m_window.form->pictures.clear(); // the fixture counts them; they must not grow here
        m_window.form->sounds.clear();
        const auto &faults = mediaFaults();
        const MediaFault *fault = number % 4 == 0 ? &faults[std::size_t(number / 4) % faults.size()] : nullptr;
        if (fault)
            breakMedia(*fault);

        std::mt19937 random{unsigned(number)};
        std::set<int> wrongCells;
        while (wrongCells.size() < 3)
            wrongCells.insert(int(random() % 100) + 1);
        const int notANumberCell = number % 3 == 0 ? int(random() % 100) + 1 : 0;

        m_window.choose((number - 1) % 3, (number - 1) / 3 % 2);
        m_window.start();
        QStringList expectedErrors;
        if (fault && fault->shownAtStart())
            expectedErrors << fault->expectedError;

        for (int k = 1; k <= 100; ++k) {
            const int right = m_window.answer(k);
            if (k == notANumberCell) {
                m_window.enter(k, QStringLiteral("abc"));
                expectedErrors << QStringLiteral("'abc' is not a valid integer value.");
            }
            if (wrongCells.count(k)) {
                m_window.enter(k, QString::number(right + 1 + k % 5));
                if (m_window.status() != QStringLiteral("ちがいます"))
                    return QStringLiteral("a wrong answer in cell %1 gave '%2'").arg(k).arg(m_window.status());
            }
            m_window.enter(k, QString::number(right));
            if (k < 100 && m_window.status() != QStringLiteral("せいかい"))
                return QStringLiteral("the right answer in cell %1 gave '%2'").arg(k).arg(m_window.status());
        }
        if (fault && !fault->shownAtStart() && !fault->expectedError.isEmpty())
            expectedErrors << fault->expectedError;

        const QString score = QStringLiteral("%1てん").arg(100 - int(wrongCells.size()));
        if (m_window.status() != QStringLiteral("おしまい") || m_window.score() != score)
            return QStringLiteral("the end shows '%1' '%2' instead of 'おしまい' '%3'")
                .arg(m_window.status(), m_window.score(), score);
        const QStringList errors = m_errors.takeTexts();
        if (!errorsMatch(errors, expectedErrors, fault))
            return QStringLiteral("error boxes [%1] instead of [%2]%3")
                .arg(errors.join(QStringLiteral(" | ")), expectedErrors.join(QStringLiteral(" | ")),
                     fault ? QStringLiteral(" with ") + QLatin1String(fault->description) : QString());

        // Between drills the program sits in its event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return {};
    }

    int errorBoxes() const { return m_errors.answered(); }

private:
    static bool errorsMatch(const QStringList &seen, const QStringList &expected, const MediaFault *fault)
    {
        if (seen.size() != expected.size())
            return false;
        for (qsizetype i = 0; i < seen.size(); ++i) {
            const bool inexact = fault && !fault->exactText && expected[i] == fault->expectedError;
            if (inexact ? !seen[i].contains(expected[i]) : seen[i] != expected[i])
                return false;
        }
        return true;
    }

    void breakMedia(const MediaFault &fault)
    {
        const QString target = m_window.folder.filePath(QLatin1String(fault.file));
        QFile::remove(target);
        if (fault.content) {
            QFile file(target);
            if (file.open(QIODevice::WriteOnly))
                file.write(*fault.content);
        }
    }

    MessageBoxCatcher m_errors{MessageBoxCatcher::EveryBox};
    DrillWindowFixture m_window;
};

} // namespace

QtMessageHandler standardMessageHandler = nullptr;

// Every error box on the offscreen platform says that it cannot pass on size hints; that is noise.
void dropSizeHintNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.contains(QLatin1String("propagateSizeHints")))
        standardMessageHandler(type, context, message);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    standardMessageHandler = qInstallMessageHandler(dropSizeHintNotes);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // progress lines as they come, also into a file
    QApplication app(argc, argv);
    const int drills = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    if (drills <= BaselineDrills) {
        std::fprintf(stderr, "pelmora_soak: give more than %d drills\n", BaselineDrills);
        return 2;
    }

    Soak soak;
    qint64 baseline = 0;
    qint64 heapBaseline = 0;
    QElapsedTimer clock;
    clock.start();
    for (int number = 1; number <= drills; ++number) {
        const QString fault = soak.playDrill(number);
        if (!fault.isEmpty()) {
            std::fprintf(stderr, "pelmora_soak: drill %d: %s\n", number, qPrintable(fault));
            return 1;
        }
        if (number == BaselineDrills) {
            baseline = residentBytes();
            heapBaseline = heapInUseBytes();
        }
        if (number % 100 == 0)
            std::printf("drill %d: resident %lld KiB, heap in use %lld KiB\n", number,
                        residentBytes() / 1024, heapInUseBytes() / 1024);
    }
    const qint64 last = residentBytes();
    const qint64 heapLast = heapInUseBytes();
    std::printf("%d drills (%d error boxes) in %.1f s\n", drills, soak.errorBoxes(), clock.elapsed() / 1000.0);
    std::printf("after %d drills: resident %lld KiB, heap in use %lld KiB\n", BaselineDrills,
                baseline / 1024, heapBaseline / 1024);
    std::printf("after the last:  resident %lld KiB, heap in use %lld KiB\n", last / 1024, heapLast / 1024);
    const char *judged = UnderAddressSanitizer ? "heap in use" : "resident memory";
    const qint64 growth = UnderAddressSanitizer ? heapLast - heapBaseline : last - baseline;
    if (baseline <= 0 || growth >= AllowedGrowth) {
        std::fprintf(stderr, "pelmora_soak: the %s grew by %lld KiB (limit %lld KiB)\n", judged,
                     growth / 1024, AllowedGrowth / 1024);
        return 1;
    }
    std::printf("the %s grew by %lld KiB (limit %lld KiB)\n", judged, growth / 1024, AllowedGrowth / 1024);
    return 0;
}
