// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A second Pelmora writing to the record file, for the tests of two writers and of a kill in the
// middle of writing: files COUNT drills (0: until killed) for the child NAME and prints the id of
// each drill once its transaction has been committed.
// Usage: records_writer FILE NAME COUNT

#include "family_store/record_store.h"
#include "store_texts/store_error_texts.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fputs("usage: records_writer FILE NAME COUNT\n", stderr);
        return 2;
    }
    try {
        records::RecordStore store(QString::fromLocal8Bit(argv[1]));
        const qint64 child = store.addChild(QString::fromLocal8Bit(argv[2]));
        const long count = std::atol(argv[3]);
        records::DrillResult drill;
        drill.finishedAt = QDateTime::currentDateTime();
        drill.missed = {{7, 8, 56}, {6, 9, 54}};
        drill.operation = 2;
        for (long i = 0; count == 0 || i < count; ++i) {
            drill.durationMs = 60'000 + i;
            drill.score = int(i % 101);
            std::printf("%lld\n", store.addDrill(child, drill));
            std::fflush(stdout);
        }
    } catch (const records::StoreError &error) {
        std::fprintf(stderr, "%s\n", store_texts::message(error).toUtf8().constData()); // as a window says it
        return 1;
    }
    return 0;
}
