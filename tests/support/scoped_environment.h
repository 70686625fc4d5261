// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Sets environment variables ("NAME=value") for one test and puts the old values back, set or
// unset as they were, however the test ends.

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QtGlobal>

class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const QStringList &assignments)
    {
        for (const QString &assignment : assignments) {
            const QByteArray name = assignment.section('=', 0, 0).toUtf8();
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qputenv(name, assignment.section('=', 1).toUtf8());
        }
    }
    ~ScopedEnvironment()
    {
        for (const Saved &saved : m_saved) {
            if (saved.wasSet)
                qputenv(saved.name, saved.value);
            else
                qunsetenv(saved.name);
        }
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    struct Saved {
        QByteArray name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> m_saved;
};
