// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "server/server_options.h"

#include "class_store/class_settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace {

// A value of the configuration file as written: QSettings reads an unquoted comma as a list
// separator, and a libpq connection string may hold one (host=a,b).
QString settingText(const QSettings &settings, const QString &key)
{
    // An absent key reads as an empty text, so the callers treat a missing line, an empty value
    // and one of spaces alike: as not given.
    const QVariant value = settings.value(key);
    // For database=host=a,b QSettings gives the list "host=a", "b"; joined again it is host=a,b.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(',')).trimmed();
    return value.toString().trimmed();
}

// The school's classes under [classes], by name; an error text for a name that cannot be a
// folder of the server's addresses, or a class without its database.
std::optional<QString> readClasses(QSettings &settings, QList<NamedClass> &classes)
{
    // The name becomes a folder of the address (/3-1/) and of the cookie's path, so a slash, a
    // space or a dot in it is refused.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    // Until endGroup() every key is looked up under classes/. Each way out has to end the group,
    // since fillFromFile() reads class/database and server/listen from the same object afterwards.
    settings.beginGroup(QStringLiteral("classes"));
    const QStringList names = settings.childKeys();
    // The first bad entry ends the reading. Entries before it are in `classes` by then, but
    // parseServerOptions() answers with the error and does not use them.
    for (const QString &name : names) {
        const QString database = settingText(settings, name);
        if (!plainName.match(name).hasMatch()) {
            settings.endGroup();
            return QStringLiteral("'%1' under [classes] is no class name (letters, digits, '-' and '_' only)").arg(name);
        }
        if (database.isEmpty()) {
            settings.endGroup();
            return QStringLiteral("the class '%1' under [classes] names no database").arg(name);
        }
        classes.append({name, database});
    }
    settings.endGroup();
    // A file without [classes] has no keys here and ends with `classes` empty, which
    // fillFromFile() takes as the sign to look for a single class.
    return std::nullopt;
}

// Fills what the command line left empty from the configuration file; an error text when the
// file cannot be read.
std::optional<QString> fillFromFile(const QString &file, QString &database, QString &listen, QString &certificate,
                                    QString &key, QList<NamedClass> &classes)
{
    // Asked first because QSettings takes a file that does not exist for an empty one, with no
    // error.
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable())
        return QStringLiteral("cannot read the configuration file '%1'").arg(file);
    QSettings settings(file, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return QStringLiteral("'%1' is not a configuration file (INI)").arg(file);
    // With --class-db given, [classes] is not even read: `classes` stays empty, and a mistake in
    // that section goes unreported.
    if (database.isEmpty()) {
        if (const auto error = readClasses(settings, classes))
            return error;
        // [classes] goes before [class]: when both are in the file, database= under [class] is
        // ignored.
        if (classes.isEmpty())
            database = settingText(settings, QStringLiteral("class/database"));
    }
    // Empty means not given, so --listen "" takes the file's value too.
    if (listen.isEmpty())
        listen = settingText(settings, QStringLiteral("server/listen"));
    // The certificate and the key are filled separately: one may come from the command line and
    // the other from the file. Whether they are a pair at all is checked in parseServerOptions().
    if (certificate.isEmpty())
        certificate = settingText(settings, QStringLiteral("server/tls-certificate"));
    if (key.isEmpty())
        key = settingText(settings, QStringLiteral("server/tls-key"));
    return std::nullopt;
}

} // namespace

ParsedOptions parseServerOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The class's page for the pupils' browsers, on the class database."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption database(QStringLiteral("class-db"),
                                      QStringLiteral("The class database: a libpq connection string or service=NAME"
                                                     " (default: database= under [class] in pelmora.conf)."),
                                      QStringLiteral("connection"));
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("The address and port to serve, e.g. 0.0.0.0:8080 (port 0: any free one)."),
                                    QStringLiteral("address:port"));
    const QCommandLineOption webRoot(QStringLiteral("web-root"), QStringLiteral("The page's folder."),
                                     QStringLiteral("folder"));
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("A configuration file: database= under [class], listen=,"
                                                   " tls-certificate= and tls-key= under [server]; the command"
                                                   " line's options come first."),
                                    QStringLiteral("file"));
    const QCommandLineOption certificate(QStringLiteral("tls-certificate"),
                                         QStringLiteral("Serve HTTPS with this certificate (PEM, its chain after it)."),
                                         QStringLiteral("file"));
    const QCommandLineOption key(QStringLiteral("tls-key"), QStringLiteral("The certificate's private key (PEM)."),
                                 QStringLiteral("file"));
    parser.addOptions({database, listen, webRoot, certificate, key, config});

    // The help text is taken when this is called, so it lists the options added above. The empty
    // options tell main() to print the text and leave with status 2.
    const auto wrong = [&](const QString &why) {
        return ParsedOptions{std::nullopt, QStringLiteral("pelmora-server: %1\n%2").arg(why, parser.helpText()), 2};
    };
    // parse() only reports; process() would print and end the program itself, and the answer could
    // not be handed back to main().
    if (!parser.parse(arguments))
        return wrong(parser.errorText());
    // Help and version come before every check below, so they work with no other option given.
    if (parser.isSet(help))
        return {std::nullopt, parser.helpText(), 0};
    if (parser.isSet(version))
        return {std::nullopt, QStringLiteral("pelmora-server %1\n").arg(QCoreApplication::applicationVersion()), 0};
    if (!parser.positionalArguments().isEmpty())
        return wrong(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));

    QString databaseText = parser.value(database);
    QString listenText = parser.value(listen);
    QString certificateFile = parser.value(certificate);
    QString keyFile = parser.value(key);
    QList<NamedClass> classes;
    const QString file = parser.value(config);
    // Asked by isSet(), not by an empty name: --config "" is refused as unreadable instead of
    // falling back to pelmora.conf.
    if (parser.isSet(config)) {
        if (const auto error = fillFromFile(file, databaseText, listenText, certificateFile, keyFile, classes))
            return wrong(*error);
    } else {
        // Only the database has another source here. Without --config the address and the TLS
        // files come from the command line or not at all.
        databaseText = records::classDatabase(databaseText);
    }
    const QString inFile = parser.isSet(config) ? QStringLiteral(" in %1").arg(file) : QStringLiteral(" in pelmora.conf");
    if (listenText.isEmpty())
        return wrong(parser.isSet(config) ? QStringLiteral("--listen ADDRESS:PORT is needed, or listen= under [server]") + inFile
                                          : QStringLiteral("--listen ADDRESS:PORT is needed"));
    const auto address = parseListenAddress(listenText);
    if (!address)
        return wrong(QStringLiteral("'%1' is not ADDRESS:PORT").arg(listenText));
    // At most one of the two is filled by now: a database from the command line keeps [classes]
    // unread, and classes keep [class] unread.
    if (databaseText.isEmpty() && classes.isEmpty())
        return wrong(QStringLiteral("no class database: give --class-db, or database= under [class]") + inFile);
    // True when exactly one is given. Both empty is plain HTTP, both named is HTTPS; the files
    // themselves are read in main().
    if (certificateFile.isEmpty() != keyFile.isEmpty())
        return wrong(QStringLiteral("HTTPS needs both --tls-certificate and --tls-key"));
    // Filled by position, so the order has to follow the members of ServerOptions.
    ServerOptions options{databaseText, classes, address->first, address->second, parser.value(webRoot),
                          certificateFile, keyFile};
    // An empty folder stands for "not given" in ServerOptions, so --web-root "" would quietly
    // serve another page than the one asked for.
    if (parser.isSet(webRoot) && options.webRoot.isEmpty())
        return wrong(QStringLiteral("--web-root needs a folder"));
    return {options, {}, 0};
}

std::optional<std::pair<QHostAddress, quint16>> parseListenAddress(const QString &text)
{
    // The host is either in brackets or free of colons, so the last colon is plainly the port's:
    // [::1]:8080 gives "[::1]" and 8080, while ::1:8080 does not match.
    static const QRegularExpression form(QStringLiteral(R"(^(\[[0-9A-Fa-f:.]+\]|[^\[\]:]+):([0-9]{1,5})$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Five digits reach 99999, so the range is checked before the cast to 16 bits, which would
    // turn 70000 into 4464.
    const uint port = match.captured(2).toUInt();
    if (port > 65535)
        return std::nullopt;
    QString host = match.captured(1);
    QHostAddress address;
    if (host == QLatin1String("localhost"))
        address = QHostAddress(QHostAddress::LocalHost);
    else if (host.startsWith(QLatin1Char('[')))
        address = QHostAddress(host.mid(1, host.size() - 2));
    else
        address = QHostAddress(host);
    if (address.isNull() || (host.startsWith(QLatin1Char('[')) != (address.protocol() == QAbstractSocket::IPv6Protocol)))
        return std::nullopt;
    return std::pair{address, quint16(port)};
}

QString serverUrl(const QHostAddress &address, quint16 port, bool secure)
{
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(address.toString())
                             : address.toString();
    return QStringLiteral("%1://%2:%3/").arg(secure ? QStringLiteral("https") : QStringLiteral("http"), host).arg(port);
}
