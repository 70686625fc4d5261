// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The conversion of an answer cell's text to an integer.

#include "drill/parse_integer.h"

#include <QtTest>

// A row's text goes through ParseInteger as UTF-8, and the rows fall into two tables: those that
// give an int, and those that throw EConvertError with the text quoted in the message. Decimal
// text may have leading blanks and one sign; hex text has a prefix of $, x, X, 0x or 0X and no
// sign.
class TestParseInteger : public QObject {
    Q_OBJECT
private slots:
    void accepted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "12" << 12;
        QTest::newRow("plus sign") << "+12" << 12;
        QTest::newRow("leading zero") << "012" << 12;
        QTest::newRow("leading zeros") << "0012" << 12;
        QTest::newRow("leading blanks") << "  12" << 12;
        QTest::newRow("dollar hex") << "$C" << 12;
        QTest::newRow("x hex") << "xC" << 12;
        QTest::newRow("X hex") << "Xc" << 12;
        QTest::newRow("0x hex") << "0x0c" << 12;
        QTest::newRow("0X hex") << "0XC" << 12;
        QTest::newRow("blank then hex") << " $c" << 12;
        QTest::newRow("minus zero") << "-0" << 0;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("negative") << "-7" << -7;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        // The LL keeps the constant wide before the cast: 2147483648 does not fit an int.
        QTest::newRow("smallest") << "-2147483648" << int(-2147483648LL);
        QTest::newRow("largest with zeros") << "+0002147483647" << 2147483647;
        // Hex gives the 32-bit pattern, so 4294967295 comes out as -1, though decimal text stops
        // at 2147483647.
        QTest::newRow("hex all ones is -1") << "$FFFFFFFF" << -1;
        QTest::newRow("hex sign bit") << "0x80000000" << int(-2147483648LL);
        // The six leading zeros do not count towards the limit of eight digits.
        QTest::newRow("hex eight digits after zeros") << "$0000007FFFFFFF" << 2147483647;
        QTest::newRow("hex zero") << "$0" << 0;
    }
    void accepted()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(ParseInteger(text.toStdString()), value);
    }

    void rejected_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks alone") << "   ";
        QTest::newRow("trailing blank") << "12 ";
        QTest::newRow("inner blank") << "1 2";
        QTest::newRow("blank after sign") << "- 12";
        QTest::newRow("sign alone") << "-";
        QTest::newRow("sign before hex") << "-$C";
        QTest::newRow("plus before hex") << "+0xC";
        QTest::newRow("hex prefix alone") << "$";
        QTest::newRow("0x alone") << "0x";
        QTest::newRow("nine significant hex digits") << "$100000000";
        QTest::newRow("not a hex digit") << "$G";
        // Digits by Unicode's rules, as is the Arabic-Indic one below, yet neither is taken.
        QTest::newRow("full-width digits") << "１２";
        QTest::newRow("full-width blank") << "　12";
        QTest::newRow("tab") << "\t12";
        QTest::newRow("one above the range") << "2147483648";
        QTest::newRow("one below the range") << "-2147483649";
        QTest::newRow("far above the range") << "99999999999999999999";
        QTest::newRow("decimal point") << "1.5";
        QTest::newRow("letters") << "abc";
        QTest::newRow("two signs") << "+-1";
        QTest::newRow("Arabic-Indic digit") << QString::fromUtf8("\u0661");
        QTest::newRow("NUL inside the text") << QString::fromUtf16(u"1\u00002", 3);
    }
    void rejected()
    {
        QFETCH(QString, text);
        try {
            // QFAIL ends the test if no exception comes; an exception of another type is not
            // caught here.
            ParseInteger(text.toStdString());
            QFAIL("accepted");
        } catch (const EConvertError &error) {
            QCOMPARE(QString::fromStdString(error.message()), QString("'%1' is not a valid integer value").arg(text));
        }
    }
};

QTEST_GUILESS_MAIN(TestParseInteger)
#include "test_parse_integer.moc"
