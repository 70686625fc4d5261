// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Choosing the folder the media files are read from at start-up: the current folder when it holds
// any of them, else the installed data folder.

#include "app/media_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Puts empty files (or, for names ending in "/", folders) of the given names into a folder.
void populate(const QString &folder, const QStringList &names)
{
    for (const QString &name : names) {
        // The trailing slash reaches mkpath() with the name, so "mascot.bmp/" becomes a folder
        // called mascot.bmp.
        if (name.endsWith('/')) {
            QVERIFY(QDir(folder).mkpath(name));
        } else {
            QFile file(QDir(folder).filePath(name));
            // Opening for writing is what creates the file; nothing is written, so it stays empty.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
}

} // namespace

// The current folder belongs to the whole process, so each row changes state that the next one
// would inherit.
class TestMediaFolder : public QObject {
    Q_OBJECT
    QString m_startFolder;

private slots:
    void initTestCase() { m_startFolder = QDir::currentPath(); }
    // Runs after every row, when that row's temporary folders are already gone, so the next row
    // does not begin in a removed folder.
    void cleanup() { QDir::setCurrent(m_startFolder); }

    void enterMediaFolder_data()
    {
        QTest::addColumn<QStringList>("inCurrent");
        QTest::addColumn<QStringList>("inData"); // {"-"}: the data folder does not exist
        QTest::addColumn<bool>("moves");
        const QStringList all = mediaFileNames();
        QTest::newRow("all files here: stays") << all << all << false;
        QTest::newRow("only the sound here: stays, the pictures then fail here")
            << QStringList{"maru1.wav"} << all << false;
        QTest::newRow("only the help page here: stays") << QStringList{"PELMORA.HLP"} << all << false;
        QTest::newRow("a folder named mascot.bmp here: stays, reading it fails here")
            << QStringList{"mascot.bmp/"} << all << false;
        QTest::newRow("none here: the data folder") << QStringList{} << all << true;
        // Near misses: "Mascot.bmp" differs from mascot.bmp only in case and "maru1.png" from
        // maru1.wav only in its ending, and neither may count as a media file.
        QTest::newRow("only other files here: the data folder")
            << QStringList{"notes.txt", "Mascot.bmp", "maru1.png"} << all << true;
        QTest::newRow("none here, only the help page in the data folder: the data folder")
            << QStringList{} << QStringList{"PELMORA.HLP"} << true;
        QTest::newRow("none here, none in the data folder: stays") << QStringList{} << QStringList{} << false;
        QTest::newRow("none here, no data folder: stays") << QStringList{} << QStringList{"-"} << false;
    }
    void enterMediaFolder()
    {
        QFETCH(QStringList, inCurrent);
        QFETCH(QStringList, inData);
        QFETCH(bool, moves);
        QTemporaryDir current, installed;
        QVERIFY(current.isValid() && installed.isValid());
        populate(current.path(), inCurrent);
        QString dataFolder = installed.filePath("share/pelmora");
        // Nothing creates "missing", so this path does not exist when it is handed over; an empty
        // list instead gives a data folder that exists but holds nothing.
        if (inData == QStringList{"-"}) {
            dataFolder = installed.filePath("missing/share/pelmora");
        } else {
            QVERIFY(QDir().mkpath(dataFolder));
            populate(dataFolder, inData);
        }

        // Must come before the call, which takes only the data folder and finds the other
        // candidate through the process's current folder.
        QVERIFY(QDir::setCurrent(current.path()));
        ::enterMediaFolder(dataFolder);

        const QString expected = moves ? dataFolder : current.path();
        // Both sides are resolved, so a symbolic link in the temporary path cannot make equal
        // folders differ. The expected folder exists in every row, as the "-" row expects to stay.
        QCOMPARE(QDir::current().canonicalPath(), QDir(expected).canonicalPath());
    }
};

QTEST_GUILESS_MAIN(TestMediaFolder)
#include "test_media_folder.moc"
