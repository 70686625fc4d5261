// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Faults found by fuzzing and soaking, each kept with the input that showed it.

#include "drill/parse_integer.h"
#include "errors/platform_error.h"
#include "media/sound_player.h"
#include "tests/support/drill_window_fixture.h"
#include "tests/support/message_box_catcher.h"
#include "tests/support/sanitizer.h"
#include "tests/support/test_files.h"
#include "tests/support/watchdog.h"
#include "tests/support/wav_bytes.h"

#include <QtEndian>

namespace {

// A second of silence in 16-bit mono at the given sample rate (at least 64 frames).
QByteArray silentWav(quint32 sampleRate)
{
    return monoWav16(QByteArray(2 * qMax<qsizetype>(sampleRate, 64), '\0'), sampleRate);
}

} // namespace

class TestRegressions : public QObject {
    Q_OBJECT

private slots:
    // Fuzzing ParseInteger: a text with a NUL character lost everything from the NUL on in the
    // error box, because the message was carried only as a C string.
    void conversionMessageKeepsTextAfterNul_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("NUL between digits") << QString::fromUtf16(u"1\u00002", 3);
        QTest::newRow("tab, NUL, letters") << QString::fromUtf16(u"\t\u0000X&", 4);
        QTest::newRow("NUL alone") << QString::fromUtf16(u"\u0000", 1);
    }
    void conversionMessageKeepsTextAfterNul()
    {
        QFETCH(QString, text);
        DrillWindowFixture w;
        w.start();
        w.cell(1)->setText(text); // as pasted; typing gives no NUL
        QCOMPARE(w.cell(1)->text(), text);
        MessageBoxCatcher errors;
        QTest::keyClick(w.cell(1), Qt::Key_Return);
        QCOMPARE(errors.seen().text, QLatin1Char('\'') + text + QStringLiteral("' is not a valid integer value."));
    }

    // Soaking and fuzzing the sound: closing a device waits for three of its buffers, and SDL's
    // 4096 frames at a low sample rate held the window for seconds to minutes at the next sound
    // (Enter in cell 100 again) and at program end.
    void lowSampleRateDoesNotHoldTheNextSound_data()
    {
        QTest::addColumn<quint32>("sampleRate");
        QTest::newRow("4000 Hz") << 4000u;
        QTest::newRow("100 Hz") << 100u;
        QTest::newRow("10 Hz") << 10u;
    }
    void lowSampleRateDoesNotHoldTheNextSound()
    {
        QFETCH(quint32, sampleRate);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("maru1.wav"));
        QVERIFY(writeFile(path, silentWav(sampleRate)));
        // A hold lasts as long as the sound (41 s at 100 Hz, 7 min at 10 Hz): the watchdog turns
        // it into a failure. It says nothing about speed.
        const Watchdog watchdog(std::chrono::seconds(30), "the next sound or the player's end at a low sample rate");
        media::SoundPlayer player;
        player.play(path);
        QVERIFY2(player.isOpen(), qPrintable(player.lastError()));
        player.play(path); // stops the sound that is still playing
    }

    // Fuzzing the sound: an 83-byte IMA ADPCM file whose data chunk claims almost 4 GiB. SDL
    // reserves the claimed size before it reads; the pages are never touched, so the process
    // does not grow, and the sound plays the 24 bytes there are (or, where the system refuses
    // the reservation, the device error says so).
    void hugeDeclaredDataChunk()
    {
        const QByteArray wav = QByteArray::fromBase64(
            "UklGRlQAAABXQVZFZm10IBQAAAARAAEAQB8AAAD6AAAIAAQAAgAJAGZhY3QEAAAAJAAAAGRhdGEgAAD/////"
            "////////////////////////AAA=");
        QCOMPARE(wav.size(), 83);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("maru1.wav"));
        QVERIFY(writeFile(path, wav));
        const qint64 peakBefore = peakResidentKiB();
        media::SoundPlayer player;
        try {
            player.play(path);
            QVERIFY(player.isOpen() || !player.lastError().isEmpty());
        } catch (const EMCIDeviceError &error) {
            QVERIFY(!error.message().empty());
        }
        if (UnderAddressSanitizer)
            QSKIP("AddressSanitizer writes the shadow of every allocation, 512 MiB for this one");
        QCOMPARE_LT(peakResidentKiB() - peakBefore, 64 * 1024);
    }
};

QTEST_MAIN(TestRegressions)
#include "test_regressions.moc"
