// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// pelmora-server: serves the class's page to the pupils' browsers and answers it from the class's
// database. Exit status 2 for wrong options, 1 when it cannot listen; a database out of reach is
// waited for, with the page still served.

#include "records/class_listener.h"
#include "server/class_server.h"
#include "server/database_worker.h"
#include "server/live_channel.h"
#include "server/own_thread.h"
#include "server/server_options.h"
#include "server/teacher_api.h"
#include "server/teacher_sessions.h"
#include "server/tls_files.h"
#include "server/web_folder.h"

#include <QGuiApplication>
#include <QThread>

#include <cstdio>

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

    QThread databaseThread;
    QThread listenerThread;
    DatabaseWorker *worker = onThreadOfItsOwn(databaseThread, new DatabaseWorker(options.classDatabase),
                                              &DatabaseWorker::connectNow);
    auto *listener = onThreadOfItsOwn(listenerThread, new records::ClassListener(options.classDatabase),
                                      &records::ClassListener::start);
    LiveChannel live(*worker);
    TeacherSessions teachers(options.classDatabase, *worker);
    TeacherApi teacherApi(teachers);
    ClassServer server(webFolder(options.webRoot, QCoreApplication::applicationDirPath()), *worker, live, teacherApi);
    if (tls)
        server.serveTls(tls->chain, tls->key);
    // Each teacher's page reads its table again when a drill is filed or one starts or ends.
    QObject::connect(listener, &records::ClassListener::classChanged, &teachers, &TeacherSessions::classChanged);
    QObject::connect(listener, &records::ClassListener::playingChanged, &teachers, &TeacherSessions::classChanged);
    // Back after the database was away: what was filed meanwhile was told to no one.
    QObject::connect(listener, &records::ClassListener::listeningChanged, &teachers, [&teachers](bool listening) {
        if (listening)
            teachers.classChanged();
    });
    QObject::connect(worker, &DatabaseWorker::reachableChanged, &live, &LiveChannel::setReachable);
    QObject::connect(listener, &records::ClassListener::startHeard, &live, &LiveChannel::startHeard);
    // The listener notices a server gone, or back, on its own connection: the worker looks at once.
    QObject::connect(listener, &records::ClassListener::listeningChanged, worker, &DatabaseWorker::checkConnection);

    const quint16 port = server.listen(options.address, options.port);
    if (port == 0) {
        std::fprintf(stderr, "pelmora-server: cannot listen on %s\n",
                     qPrintable(serverUrl(options.address, options.port, tls.has_value())));
        delete worker; // their threads never ran
        delete listener;
        return 1;
    }
    std::printf("%s\n", qPrintable(serverUrl(options.address, port, tls.has_value())));
    std::fflush(stdout);

    databaseThread.start();
    listenerThread.start();
    const int status = application.exec();
    for (QThread *thread : {&databaseThread, &listenerThread}) {
        thread->quit();
        thread->wait();
    }
    return status;
}
