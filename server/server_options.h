// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// pelmora-server's command line: --class-db CONNECTION, --listen ADDRESS:PORT, --web-root FOLDER,
// --tls-certificate FILE --tls-key FILE, --config FILE. What the command line leaves out comes
// from the FILE (INI: database= under [class]; listen=, tls-certificate=, tls-key= under
// [server]); without --config, the database from pelmora.conf, as the desktop reads it.
// A school's file names its classes instead, each with its database, under [classes]
// (3-1 = service=class3_1); --class-db on the command line serves that one class alone.

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct NamedClass {
    QString name; // letters, digits, '-' and '_'
    QString database;
};

struct ServerOptions {
    QString classDatabase;     // the one class served at "/", when `classes` is empty
    QList<NamedClass> classes; // a school's, each under /NAME/
    QHostAddress address;
    quint16 port = 0; // 0: any free one
    QString webRoot;  // empty: the installed page, else the build tree's
    QString tlsCertificate; // PEM files; both empty: plain HTTP
    QString tlsKey;
};

// What the command line asks for: the options; or, with none, the text to print and the exit
// status (0 after --help or --version, 2 for wrong options).
struct ParsedOptions {
    std::optional<ServerOptions> options;
    QString text;
    int status = 0;
};

ParsedOptions parseServerOptions(const QStringList &arguments);

// "ADDRESS:PORT", the address IPv4, [IPv6] or localhost; none for anything else.
std::optional<std::pair<QHostAddress, quint16>> parseListenAddress(const QString &text);

// The address to open in a browser: http://127.0.0.1:8080/, https://[::1]:8080/.
QString serverUrl(const QHostAddress &address, quint16 port, bool secure = false);
