// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// pelmora-help: the help window of Pelmora, in a process of its own so that a page that is slow
// or hostile can stall or crash only this window, never the drill.
//
//   pelmora-help PATH
//
// shows the help file PATH (absolute; a bare name shows that it was not found). Each line then
// read from standard input is another request: a percent-encoded path, shown from its start,
// with the window brought to the front. The program ends when standard input closes or when the
// process that started it dies.

#include "help/help_browser.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QUrl>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

void showOnTop(HelpBrowser &browser, const QString &path)
{
    browser.showContents(path);
    browser.show();
    browser.raise();
    browser.activateWindow();
}

} // namespace

int main(int argc, char *argv[])
{
    // Even a window stuck in a page's layout goes when Pelmora goes.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelmora"));
    const QStringList arguments = QApplication::arguments();

    HelpBrowser browser;
    browser.resize(520, 600);
    showOnTop(browser, arguments.value(1));

    QByteArray pending;
    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    QSocketNotifier requests(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&requests, &QSocketNotifier::activated, &browser, [&] {
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got == 0) { // Pelmora closed its end: it no longer needs help
            requests.setEnabled(false);
            QApplication::quit();
            return;
        }
        if (got < 0)
            return;
        pending.append(chunk, got);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
            showOnTop(browser, QUrl::fromPercentEncoding(pending.left(end)));
    });
    return QApplication::exec();
}
