// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Qt's own command-line options, given to the program, change nothing: the application is
// built from what QtArguments passes on, as in main().

#include "app/qt_arguments.h"

#include <QApplication>
#include <QFile>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

class TestQtArguments : public QObject {
    Q_OBJECT

private slots:
    void qtOptionsAreNotPassedOn()
    {
        QTemporaryDir dir;
        const QString sheetPath = dir.filePath("red.qss");
        QFile sheet(sheetPath);
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write("QWidget { background: red; }");
        sheet.close();
        QByteArray program("pelmora"), reverse("-reverse"), style("-style"), windows("windows"),
            stylesheet("-stylesheet"), sheetFile(sheetPath.toLocal8Bit()), title("-qwindowtitle"), other("other");
        char *commandLine[] = {program.data(), reverse.data(), style.data(), windows.data(), stylesheet.data(),
                               sheetFile.data(), title.data(), other.data(), nullptr};

        QtArguments arguments(commandLine[0]);
        QApplication application(arguments.argc(), arguments.argv());
        QCOMPARE(QApplication::arguments(), QStringList({"pelmora"}));
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QVERIFY(application.styleSheet().isEmpty());
        QVERIFY(QApplication::style()->name().compare("windows", Qt::CaseInsensitive) != 0);
    }

    // A process started with no argv[0] at all still gets a program name for Qt.
    void missingProgramName()
    {
        QtArguments arguments(nullptr);
        QCOMPARE(arguments.argc(), 1);
        QCOMPARE(QByteArray(arguments.argv()[0]), QByteArray("pelmora"));
        QCOMPARE(arguments.argv()[1], nullptr);
    }
};

QTEST_APPLESS_MAIN(TestQtArguments)
#include "test_qt_arguments.moc"
