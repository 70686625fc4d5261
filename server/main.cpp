// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// pelmora-server: serves the class's page to the pupils' browsers and answers it from the class's
// database; or a school's classes, each from its own. Exit status 2 for wrong options, 1 when it cannot listen; a database out of reach is
// waited for, with the page still served.

#include "server/class_server.h"
#include "server/class_site.h"
#include "server/server_options.h"
#include "server_http/tls_files.h"
#include "server_http/web_folder.h"

#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char *argv[])
{
    // Qt Gui draws the reports for parents, on no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelmora-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PELMORA_VERSION));
    const ParsedOptions parsed = parseServerOptions(QCoreApplication::arguments());
    if (!parsed.options) {
        std::fputs(parsed.text.toLocal8Bit().constData(), parsed.status == 0 ? stdout : stderr);
        return parsed.status;
    }
    const ServerOptions &options = *parsed.options;
    std::optional<TlsFiles> tls;
    if (!options.tlsCertificate.isEmpty()) {
        auto read = readTlsFiles(options.tlsCertificate, options.tlsKey);
        if (const QString *why = std::get_if<QString>(&read)) {
            std::fprintf(stderr, "pelmora-server: %s\n", qPrintable(*why));
            return 2;
        }
        tls = std::get<TlsFiles>(std::move(read));
    }

    SignInGuard signInGuard; // a guess at one class's password counts at every class
    std::vector<std::unique_ptr<ClassSite>> sites;
    QList<ClassSite *> classes;
    if (options.classes.isEmpty())
        sites.push_back(std::make_unique<ClassSite>(QString(), options.classDatabase, signInGuard));
    for (const NamedClass &each : options.classes)
        sites.push_back(std::make_unique<ClassSite>(each.name, each.database, signInGuard));
    for (const auto &site : sites)
        classes.append(site.get());
    ClassServer server(webFolder(options.webRoot, QCoreApplication::applicationDirPath()), classes);
    if (tls)
        server.serveTls(tls->chain, tls->key);

    const quint16 port = server.listen(options.address, options.port);
    if (port == 0) {
        std::fprintf(stderr, "pelmora-server: cannot listen on %s\n",
                     qPrintable(serverUrl(options.address, options.port, tls.has_value())));
        return 1;
    }
    std::printf("%s\n", qPrintable(serverUrl(options.address, port, tls.has_value())));
    std::fflush(stdout);

    for (const auto &site : sites)
        site->start();
    return application.exec();
}
