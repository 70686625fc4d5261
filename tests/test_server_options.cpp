// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// pelmora-server's options from its configuration file (--config FILE), as a school's service
// starts it: what the file says, what the command line says instead, and files it cannot use.

#include "server/server_options.h"
#include "tests/support/scoped_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Feeds parseServerOptions() with argument lists and small configuration texts, and compares the
// options or the error text it returns. Each test is a pair: the _data method lays out rows, and
// the method of the same name runs once for each row. Most tests write the row's text into the
// shared scratch folder, put --config and its path before the row's arguments, and look into the
// result. The URL test needs no file and goes from a listen text to serverUrl(). initTestCase()
// must have run first, since two tests point XDG_CONFIG_HOME at the folder it fills.
class TestServerOptions : public QObject {
    Q_OBJECT

    QTemporaryDir m_scratch;

    // Writes to one fixed name, so a second call replaces the text of the first: a test has to
    // parse the file before it writes another. A failed write ends the program through qFatal,
    // because QVERIFY returns without a value and cannot stand in a function that returns a
    // QString.
    QString writeConfig(const QByteArray &text)
    {
        const QString path = m_scratch.filePath(QStringLiteral("server.conf"));
        QFile file(path);
        // The size check catches a short write, which would otherwise leave a cut-off
        // configuration and a misleading failure later.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
            qFatal("cannot write %s", qPrintable(path));
        // The QFile is closed as the function is left, so its buffered text is on disk by the time
        // the caller has the path.
        return path;
    }

    // Builds a whole command line, program name first. The row's own arguments follow --config, so
    // a row can override what the file says or add what it leaves out.
    static QStringList withConfig(const QString &path, QStringList arguments)
    {
        return QStringList{QStringLiteral("pelmora-server"), QStringLiteral("--config"), path} + arguments;
    }

private slots:
    // QtTest calls this once before the tests; if a check fails here, they are not run.
    void initTestCase()
    {
        QVERIFY(m_scratch.isValid());
        // A pelmora.conf naming a database of its own: with --config it must not be read.
        const QString xdg = m_scratch.filePath(QStringLiteral("xdg"));
        QVERIFY(QDir().mkpath(xdg + QStringLiteral("/pelmora")));
        QFile desktop(xdg + QStringLiteral("/pelmora/pelmora.conf"));
        QVERIFY(desktop.open(QIODevice::WriteOnly));
        // A database that no row expects: should it turn up in a result, the wrong file was read.
        // The text reaches the disk when the local QFile is destroyed at the end of this method.
        desktop.write("[class]\ndatabase=service=from_pelmora_conf\n");
    }

    void fromTheFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("listen");

        const QByteArray school = "[class]\ndatabase=service=class3_1\n[server]\nlisten=0.0.0.0:8080\n";
        QTest::newRow("both from the file") << school << QStringList{} << "service=class3_1" << "0.0.0.0:8080";
        QTest::newRow("--listen before the file")
            << school << QStringList{"--listen", "127.0.0.1:9000"} << "service=class3_1" << "127.0.0.1:9000";
        QTest::newRow("--class-db before the file")
            << school << QStringList{"--class-db", "service=class3_2"} << "service=class3_2" << "0.0.0.0:8080";
        QTest::newRow("IPv6 address") << QByteArray("[class]\ndatabase=service=c\n[server]\nlisten=[::1]:8080\n")
                                      << QStringList{} << "service=c" << "[::1]:8080";
        // An INI reader such as QSettings takes an unquoted comma for a list separator. The row
        // asks for the whole text back, with its comma, its spaces and the further '=' signs, but
        // without the blanks around the first '='.
        QTest::newRow("connection string with spaces and a host list")
            << QByteArray("[class]\ndatabase = host=db1,db2 dbname=class3_1 user=class3\n[server]\nlisten=127.0.0.1:80\n")
            << QStringList{} << "host=db1,db2 dbname=class3_1 user=class3" << "127.0.0.1:80";
        // Unquoted, a semicolon may start a comment in an INI file and cut the value at "a". The
        // quotes keep ";b" in the value and are not part of the result.
        QTest::newRow("quoted, with a semicolon")
            << QByteArray("[class]\ndatabase=\"dbname=c options=-csearch_path=a;b\"\n[server]\nlisten=127.0.0.1:80\n")
            << QStringList{} << "dbname=c options=-csearch_path=a;b" << "127.0.0.1:80";
        // The old database is commented out above the new one, and name= is a key that must not
        // disturb the reading.
        QTest::newRow("comments and other keys")
            << QByteArray("; the school's server\n[class]\n# database=service=old\ndatabase=service=new\nname=3-1\n"
                          "[server]\nlisten=127.0.0.1:8080\n")
            << QStringList{} << "service=new" << "127.0.0.1:8080";
        QTest::newRow("listen only in the file, database on the command line")
            << QByteArray("[server]\nlisten=127.0.0.1:8080\n") << QStringList{"--class-db", "service=c"}
            << "service=c" << "127.0.0.1:8080";
    }
    void fromTheFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, arguments);
        QFETCH(QString, database);
        QFETCH(QString, listen);
        // Has to be set before the parse and live past it: a parser that looked into the user's
        // configuration folder would then find the pelmora.conf of initTestCase().
        const ScopedEnvironment environment({QStringLiteral("XDG_CONFIG_HOME=") + m_scratch.filePath("xdg")});

        const ParsedOptions parsed = parseServerOptions(withConfig(writeConfig(file), arguments));
        // Comes before the first use of parsed.options, which is empty after an error; the
        // parser's own text is then shown as the reason.
        QVERIFY2(parsed.options, qPrintable(parsed.text));
        QCOMPARE(parsed.options->classDatabase, database);
        const auto expected = parseListenAddress(listen);
        QVERIFY(expected);
        QCOMPARE(parsed.options->address, expected->first);
        QCOMPARE(parsed.options->port, expected->second);
    }

    void tlsFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<QString>("key");
        const QByteArray plain = "[class]\ndatabase=service=c\n[server]\nlisten=0.0.0.0:443\n";
        // The plain text ends inside [server], so the two lines added here belong to that group.
        // Another group at the end of it would take them over.
        const QByteArray secure = plain + "tls-certificate=/etc/pelmora/school.crt\ntls-key=/etc/pelmora/school.key\n";
        QTest::newRow("none: plain HTTP") << plain << QStringList{} << "" << "";
        QTest::newRow("both from the file") << secure << QStringList{} << "/etc/pelmora/school.crt"
                                            << "/etc/pelmora/school.key";
        QTest::newRow("both from the command line")
            << plain << QStringList{"--tls-certificate", "a.crt", "--tls-key", "a.key"} << "a.crt" << "a.key";
        // Certificate and key are overridden one by one: new.crt from the command line goes with
        // the file's key. A check for the pair on the command line alone would wrongly refuse
        // this.
        QTest::newRow("the command line's certificate before the file's")
            << secure << QStringList{"--tls-certificate", "new.crt"} << "new.crt" << "/etc/pelmora/school.key";
    }
    void tlsFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, arguments);
        QFETCH(QString, certificate);
        QFETCH(QString, key);
        const ParsedOptions parsed = parseServerOptions(withConfig(writeConfig(file), arguments));
        QVERIFY2(parsed.options, qPrintable(parsed.text));
        QCOMPARE(parsed.options->tlsCertificate, certificate);
        QCOMPARE(parsed.options->tlsKey, key);
    }

    // "name=database" pairs as read, in the order of the names; none for the one class at "/".
    void schoolClasses_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("classes");
        QTest::addColumn<QString>("database");
        // 3-2 stands before 3-1, so a result in file order fails the comparison. The [class]
        // database is there to show that it is passed over once [classes] has entries.
        const QByteArray school = "[classes]\n3-2 = service=class3_2\n3-1 = \"host=db port=5433 dbname=c31\"\n"
                                  "[class]\ndatabase=service=ignored\n[server]\nlisten=0.0.0.0:8080\n";
        QTest::newRow("a school's classes") << school << QStringList{}
                                            << QStringList{"3-1=host=db port=5433 dbname=c31", "3-2=service=class3_2"}
                                            << "";
        // The command line's one database clears the file's list, leaving no named classes and
        // "service=only" as the class database.
        QTest::newRow("--class-db serves that one class alone")
            << school << QStringList{"--class-db", "service=only"} << QStringList{} << "service=only";
        QTest::newRow("letters, digits, '-' and '_'")
            << QByteArray("[classes]\nHana_Gumi-2 = service=h\n[server]\nlisten=0.0.0.0:8080\n") << QStringList{}
            << QStringList{"Hana_Gumi-2=service=h"} << "";
        // A group header without entries counts as no classes, so the database under [class] is
        // used after all.
        QTest::newRow("an empty [classes]: the one class")
            << QByteArray("[classes]\n[class]\ndatabase=service=one\n[server]\nlisten=0.0.0.0:8080\n")
            << QStringList{} << QStringList{} << "service=one";
    }
    void schoolClasses()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, classes);
        QFETCH(QString, database);
        const ParsedOptions parsed = parseServerOptions(withConfig(writeConfig(file), arguments));
        QVERIFY2(parsed.options, qPrintable(parsed.text));
        // Joined into plain strings so that a failed comparison can print the entry that differs:
        // name "3-2" with database "service=class3_2" becomes "3-2=service=class3_2".
        QStringList read;
        for (const NamedClass &each : parsed.options->classes)
            read.append(each.name + u'=' + each.database);
        QCOMPARE(read, classes);
        QCOMPARE(parsed.options->classDatabase, database);
    }

    void serverUrlSaysTheScheme_data()
    {
        QTest::addColumn<QString>("listen");
        QTest::addColumn<bool>("secure");
        QTest::addColumn<QString>("url");
        QTest::newRow("http") << "127.0.0.1:8080" << false << "http://127.0.0.1:8080/";
        QTest::newRow("https") << "127.0.0.1:8443" << true << "https://127.0.0.1:8443/";
        // The brackets around the IPv6 address must be in the URL, and the port is written out
        // even where it is the default of https.
        QTest::newRow("https IPv6") << "[::1]:443" << true << "https://[::1]:443/";
    }
    void serverUrlSaysTheScheme()
    {
        QFETCH(QString, listen);
        QFETCH(bool, secure);
        QFETCH(QString, url);
        const auto address = parseListenAddress(listen);
        QVERIFY(address);
        QCOMPARE(serverUrl(address->first, address->second, secure), url);
    }

    // The messages are fragments. Some stop at "in ", since what follows is left out of the
    // comparison.
    void fileNotUsable_data()
    {
        QTest::addColumn<QByteArray>("file"); // "(missing)": no file at the path; "(folder)": a folder
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");

        QTest::newRow("no such file") << QByteArray("(missing)") << QStringList{} << "cannot read the configuration file";
        QTest::newRow("a folder") << QByteArray("(folder)") << QStringList{} << "cannot read the configuration file";
        // If pelmora.conf were read as a fallback, its database would fill the gap and the parse
        // would succeed, failing this row.
        QTest::newRow("no database in it (pelmora.conf not read)")
            << QByteArray("[server]\nlisten=127.0.0.1:8080\n") << QStringList{}
            << "no class database: give --class-db, or database= under [class] in ";
        QTest::newRow("database commented out")
            << QByteArray("[class]\n#database=service=class3_1\n[server]\nlisten=127.0.0.1:8080\n") << QStringList{}
            << "no class database";
        QTest::newRow("database under another group")
            << QByteArray("[server]\ndatabase=service=class3_1\nlisten=127.0.0.1:8080\n") << QStringList{}
            << "no class database";
        QTest::newRow("no listen in it") << QByteArray("[class]\ndatabase=service=c\n") << QStringList{}
                                         << "--listen ADDRESS:PORT is needed, or listen= under [server] in ";
        QTest::newRow("listen not an address")
            << QByteArray("[class]\ndatabase=service=c\n[server]\nlisten=school:8080\n") << QStringList{}
            << "'school:8080' is not ADDRESS:PORT";
        QTest::newRow("listen without a port")
            << QByteArray("[class]\ndatabase=service=c\n[server]\nlisten=0.0.0.0\n") << QStringList{}
            << "'0.0.0.0' is not ADDRESS:PORT";
        // 99999 is above the highest port, 65535. The bad value must be reported although the file
        // holds a usable address, so that a typing error does not start the server somewhere else.
        QTest::newRow("a wrong --listen is not mended by the file")
            << QByteArray("[class]\ndatabase=service=c\n[server]\nlisten=127.0.0.1:8080\n")
            << QStringList{"--listen", "127.0.0.1:99999"} << "'127.0.0.1:99999' is not ADDRESS:PORT";
        QTest::newRow("a class name with a dot")
            << QByteArray("[classes]\n3.1 = service=c\n[server]\nlisten=127.0.0.1:8080\n") << QStringList{}
            << "'3.1' under [classes] is no class name";
        // %20 is how Qt's INI format writes a space within a key. The expected text leaves out the
        // name itself.
        QTest::newRow("a class name with a space")
            << QByteArray("[classes]\n3%201 = service=c\n[server]\nlisten=127.0.0.1:8080\n") << QStringList{}
            << "under [classes] is no class name";
        // One sound entry does not save the file: 3-1 has its database, yet the empty 3-2 refuses
        // the whole configuration.
        QTest::newRow("a class without its database")
            << QByteArray("[classes]\n3-1 = service=c\n3-2 =\n[server]\nlisten=127.0.0.1:8080\n") << QStringList{}
            << "the class '3-2' under [classes] names no database";
        QTest::newRow("a certificate without its key")
            << QByteArray("[class]\ndatabase=service=c\n[server]\nlisten=0.0.0.0:443\ntls-certificate=a.crt\n")
            << QStringList{} << "HTTPS needs both --tls-certificate and --tls-key";
        // The half pair comes from the command line here and from the file in the row above; both
        // give the same message.
        QTest::newRow("a key without its certificate")
            << QByteArray("[class]\ndatabase=service=c\n[server]\nlisten=0.0.0.0:443\n")
            << QStringList{"--tls-key", "a.key"} << "HTTPS needs both --tls-certificate and --tls-key";
    }
    void fileNotUsable()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const ScopedEnvironment environment({QStringLiteral("XDG_CONFIG_HOME=") + m_scratch.filePath("xdg")});

        // The two markers are compared before anything is written. missing.conf is a name that no
        // test creates, and the folder case passes the scratch folder itself.
        const QString path = file == "(missing)"  ? m_scratch.filePath(QStringLiteral("missing.conf"))
                             : file == "(folder)" ? m_scratch.path()
                                                  : writeConfig(file);
        const ParsedOptions parsed = parseServerOptions(withConfig(path, arguments));
        // A refusal has three parts: no options, status 2, and a text with the row's message in
        // it.
        QVERIFY(!parsed.options);
        QCOMPARE(parsed.status, 2);
        QVERIFY2(parsed.text.contains(message), qPrintable(parsed.text));
    }
};

QTEST_GUILESS_MAIN(TestServerOptions)
#include "test_server_options.moc"
