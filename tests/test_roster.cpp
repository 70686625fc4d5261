// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading a class's roster from CSV: the encodings Excel writes, quoting, and every bad row
// refused with its line and nothing read.

#include "class_records/roster.h"

#include <QtTest>

#include <QTemporaryDir>

#include <sys/stat.h>

using class_records::Pupil;
using class_records::Roster;

namespace {

// "1:たろう|2:はなこ", so that a table row states the pupils in one string.
QString pupilsText(const QList<Pupil> &pupils)
{
    QStringList texts;
    // The name goes in by the last arg(), so a name that itself holds %1 is left as it is: nothing
    // is substituted after it.
    for (const Pupil &pupil : pupils)
        texts << QStringLiteral("%1:%2").arg(pupil.number).arg(pupil.name);
    return texts.join(u'|');
}

// The names the fixture holds: a CP932-only kanji (髙, 﨑), a wave dash and a circled digit as
// Excel writes them, and a comma inside quotes.
const QString FixturePupils = QStringLiteral("1:髙橋 ひかり|2:山﨑, そら|3:わたなべ ～ けん①");

QByteArray cp932(const QString &text)
{
    // Returns a value, so QVERIFY, which leaves by a bare return, cannot be used in here; qFatal
    // ends the run instead of letting a row test bytes other than those it states.
    QStringEncoder encoder("CP932");
    // encode() converts only when its result becomes a QByteArray. Naming the type here makes that
    // happen before hasError() is asked; with auto the check would come too early.
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        qFatal("the test's text has no CP932 bytes");
    return bytes;
}

} // namespace

// Qt Test runs each _data slot first, then the slot of the same name once for each row. Good
// rosters are compared as pupilsText() writes them, bad ones by the line and a part of the reason.
class TestRoster : public QObject {
    Q_OBJECT
private slots:
    void readsGoodRosters_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("pupils");
        QTest::newRow("header 出席番号,なまえ, CRLF") << QByteArray("出席番号,なまえ\r\n1,たろう\r\n2,はなこ\r\n")
                                                  << "1:たろう|2:はなこ";
        // Pupils keep the file's order and are not sorted by number: 3 stays ahead of 1.
        QTest::newRow("header 番号,名前, LF, no last line end") << QByteArray("番号,名前\n3,たろう\n1,はなこ")
                                                            << "3:たろう|1:はなこ";
        QTest::newRow("no header") << QByteArray("1,たろう\r\n") << "1:たろう";
        // The mark has to be taken off before the cells are read, or it would count as part of the
        // first one.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF出席番号,なまえ\r\n1,たろう\r\n") << "1:たろう";
        // readRoster() is given no encoding, so it has to tell CP932 from UTF-8 by the bytes
        // alone.
        QTest::newRow("CP932") << cp932(QStringLiteral("出席番号,なまえ\r\n1,髙橋 ～ ①\r\n")) << "1:髙橋 ～ ①";
        // Inside quotes a comma is text and a doubled quote is one quote: "や""ま, だ" is read as
        // や"ま, だ, and "1" in quotes is still the number 1.
        QTest::newRow("quoted: comma, doubled quote, quoted number")
            << QByteArray("\"1\",\"や\"\"ま, だ\"\r\n") << "1:や\"ま, だ";
        // A row whose cells are all empty is passed over before its columns are counted, so ",,"
        // is no error though it has three. A blank row ahead of the header does not stop the
        // header from being known as one.
        QTest::newRow("blank rows and empty cells passed over")
            << QByteArray("\r\n出席番号,なまえ\r\n,\r\n1,たろう\r\n\r\n,,\r\n2,はなこ\r\n\r\n") << "1:たろう|2:はなこ";
        // The spaces around a cell go, the full-width one (U+3000) included, and full-width digits
        // count as digits: １２ is 12.
        QTest::newRow("spaces and full-width digits") << QByteArray(" １２ ,　たろう　\r\n") << "12:たろう";
        // 40 is the longest name allowed; 41 is refused below. In UTF-8 this name takes 120 bytes,
        // so the limit cannot be one of bytes.
        QTest::newRow("name of 40 characters") << (QByteArray("1,") + QString(40, u'あ').toUtf8())
                                               << "1:" + QString(40, u'あ');
        QTest::newRow("highest number") << QByteArray("999,たろう") << "999:たろう";
        // Characters, not UTF-16 units: 𠮷 is two of those.
        QTest::newRow("name of 40 characters beyond the BMP")
            << (QByteArray("1,") + QStringLiteral("𠮷").repeated(40).toUtf8()) << "1:" + QStringLiteral("𠮷").repeated(40);
        // One name however the input method composed it: か with the voicing mark is が.
        QTest::newRow("decomposed name read composed") << QStringLiteral("1,か\u3099く").toUtf8() << "1:がく";
    }
    void readsGoodRosters()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, pupils);
        const Roster roster = class_records::readRoster(bytes);
        // The error is looked into only when there is one, so the message can be put together for
        // a good roster too.
        QVERIFY2(!roster.error, qPrintable(roster.error ? roster.error->text() : QString()));
        QCOMPARE(pupilsText(roster.pupils), pupils);
    }

    void refusesBadRostersWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("reason"); // a part of it
        const QByteArray good = "出席番号,なまえ\r\n1,たろう\r\n";
        QTest::newRow("missing number") << good + ",はなこ\r\n" << 3 << "出席番号が ありません";
        QTest::newRow("number not numeric") << good + "2ばん,はなこ\r\n" << 3 << "数では ありません";
        QTest::newRow("negative number") << good + "-2,はなこ\r\n" << 3 << "数では ありません";
        QTest::newRow("number zero") << good + "0,はなこ\r\n" << 3 << "1 から 999";
        QTest::newRow("number too large") << good + "1000,はなこ\r\n" << 3 << "1 から 999";
        QTest::newRow("duplicate number, naming the first")
            << good + "2,はなこ\r\n\r\n１,じろう\r\n" << 5 << "出席番号 1 は 2 行めにも";
        QTest::newRow("duplicate name, spaces aside")
            << good + "2,はなこ\r\n3, たろう \r\n" << 4 << "なまえ「たろう」は 2 行めにも あります";
        QTest::newRow("duplicate name holding a placeholder")
            << QByteArray("1,%1 %2\r\n2,%1 %2\r\n") << 2 << "なまえ「%1 %2」は 1 行めにも あります";
        QTest::newRow("empty name") << good + "2,\r\n" << 3 << "なまえが ありません";
        // Quotes do not keep spaces: a full-width and a plain one leave nothing of the name.
        QTest::newRow("blank name") << good + "2,\"　 \"\r\n" << 3 << "なまえが ありません";
        QTest::newRow("name over 40 characters")
            << good + "2," + QString(41, u'あ').toUtf8() + "\r\n" << 3 << "40 もじ";
        QTest::newRow("name over 40 characters beyond the BMP")
            << good + "2," + QStringLiteral("𠮷").repeated(41).toUtf8() + "\r\n" << 3 << "40 もじ";
        QTest::newRow("a name twice, composed and decomposed")
            << good + QStringLiteral("2,がく\r\n3,か\u3099く\r\n").toUtf8() << 4 << "なまえ「がく」は 3 行めにも";
        QTest::newRow("line break inside a quoted name") << good + "2,\"は\r\nなこ\"\r\n" << 3 << "改行";
        QTest::newRow("one column") << good + "2\r\n" << 3 << "欄が 1 つ";
        QTest::newRow("three columns") << good + "2,はなこ,3年\r\n" << 3 << "欄が 3 つ";
        QTest::newRow("header only") << QByteArray("出席番号,なまえ\r\n") << 0 << "ひとりも いません";
        QTest::newRow("empty file") << QByteArray() << 0 << "ひとりも いません";
        QTest::newRow("header not first is a bad row") << good + "出席番号,なまえ\r\n" << 3 << "数では ありません";
        // Without its closing quote the cell runs on to the end of the file, taking じろう's row with
        // it, so the line where it opened is the useful one.
        QTest::newRow("unclosed quote, at the line it opened")
            << good + "2,\"はなこ\r\n3,じろう\r\n" << 3 << "とじていません";
        QTest::newRow("lines counted across a quoted line break")
            << good + "\"\r\n\",\r\n3,,\r\n" << 5 << "欄が 3 つ";
        // The length is given because the text holds NULs, at which QByteArray would otherwise
        // stop: two bytes of mark and four of text. The literal is split so that the 1 is not read
        // as part of \xFE.
        QTest::newRow("UTF-16 (Excel's Unicode text)") << QByteArray("\xFF\xFE" "1\0,\0", 6) << 0 << "UTF-16";
        // 0x85 cannot begin a character in UTF-8, and CP932 has no character at 85 40.
        QTest::newRow("neither UTF-8 nor CP932") << QByteArray("1,\x85\x40\r\n") << 0 << "UTF-8 でも Shift_JIS でも";
    }
    void refusesBadRostersWhole()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        QFETCH(QString, reason);
        const Roster roster = class_records::readRoster(bytes);
        QVERIFY(roster.error);
        QVERIFY(roster.pupils.isEmpty());
        QCOMPARE(roster.error->line, line);
        QVERIFY2(roster.error->reason.contains(reason), qPrintable(roster.error->reason));
        if (line > 0)
            QVERIFY(roster.error->text().startsWith(QStringLiteral("%1 行め: ").arg(line)));
    }

    // A bad line is quoted in the message, which a terminal or a label shows: whatever steers the
    // text is spelt out instead of reaching them.
    void controlCharactersAreShownEscaped_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ESC and BEL: a terminal's title and colour")
            << QByteArray("1\x1b]0;PWNED\x07\x1b[31m") << "1\\x1b]0;PWNED\\x07\\x1b[31m";
        // Split so that \0 does not take the 2 as another octal digit, and given its length so
        // that the NUL is kept. The escape shown is \x00, followed by the plain 2.
        QTest::newRow("NUL") << QByteArray("1\0" "2", 3) << "1\\x002";
        // C2 9B is U+009B in UTF-8. It is shown by its code point, as \x9b, not as its two bytes.
        QTest::newRow("DEL and a C1 control") << QByteArray("1\x7f\xc2\x9b") << "1\\x7f\\x9b";
        QTest::newRow("right-to-left override") << QStringLiteral("1\u202e2").toUtf8() << "1\\u202e2";
    }
    void controlCharactersAreShownEscaped()
    {
        QFETCH(QByteArray, number);
        QFETCH(QString, shown);
        // The odd text stands in the number's cell, where it is no number, so the row is refused
        // and the message quotes it.
        const Roster roster = class_records::readRoster("1,たろう\r\n" + number + ",はなこ\r\n");
        QVERIFY(roster.error);
        const QString text = roster.error->text();
        QVERIFY2(text.contains(QStringLiteral("「%1」").arg(shown)), qPrintable(text));
        // The whole message is gone through, not the quoted part alone, so a line break anywhere
        // in it fails too.
        for (const QChar c : text)
            QVERIFY2(c.category() != QChar::Other_Control && c.category() != QChar::Other_Format, qPrintable(text));
    }

    // The same roster as Excel saves it: "CSV UTF-8" (with a byte order mark) and "CSV" (CP932).
    void readsFilesInEitherEncoding_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("UTF-8") << "roster.csv";
        QTest::newRow("UTF-8 with a byte order mark") << "roster-bom.csv";
        QTest::newRow("CP932") << "roster-cp932.csv";
    }
    void readsFilesInEitherEncoding()
    {
        QFETCH(QString, file);
        const Roster roster = class_records::readRosterFile(QStringLiteral(PELMORA_ROSTER_FIXTURES "/") + file);
        QVERIFY2(!roster.error, qPrintable(roster.error ? roster.error->text() : QString()));
        QCOMPARE(pupilsText(roster.pupils), FixturePupils);
    }

    void refusesWhatIsNoRosterFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing" << "No such file";
        QTest::newRow("folder") << "folder" << "ふつうの ファイルでは";
        // Opening a FIFO to read waits until someone opens it to write. Nobody does here, so a
        // reader that simply opened the path would hang the test.
        QTest::newRow("FIFO with no writer") << "fifo" << "ふつうの ファイルでは";
        QTest::newRow("too large") << "large" << "大きすぎます";
    }
    void refusesWhatIsNoRosterFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("roster.csv"));
        if (kind == QStringLiteral("folder"))
            QVERIFY(QDir().mkdir(path));
        if (kind == QStringLiteral("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (kind == QStringLiteral("large")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray rows;
            // Grows by 13 bytes a row and stops at the first size over the limit. The rows repeat
            // one number and would be refused for that too, so the reason looked for is what shows
            // the size was the cause.
            for (int i = 0; rows.size() <= class_records::LargestRosterBytes; ++i)
                rows += "1,たろう\r\n";
            file.write(rows);
        }
        // The large file has left its scope by now, which closed it and wrote out what was still
        // buffered.
        const Roster roster = class_records::readRosterFile(path);
        QVERIFY(roster.error);
        QVERIFY(roster.pupils.isEmpty());
        QVERIFY2(roster.error->text().contains(reason), qPrintable(roster.error->text()));
    }
};

QTEST_GUILESS_MAIN(TestRoster)
#include "test_roster.moc"
