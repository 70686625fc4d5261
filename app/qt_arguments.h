// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The command line that Qt is given. QApplication acts on options of its own (-reverse, -style,
// -stylesheet FILE, -platform NAME, ...) wherever they stand; the program takes none of them, so
// Qt sees the program's name alone. The program reads its own options from the real command line.

#include <QStringList>

// The program's own command line as text. Qt is given the program's name alone, so its
// arguments() do not hold the options.
inline QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

class QtArguments {
public:
    // programName is argv[0], which a caller of exec() may leave out.
    explicit QtArguments(char *programName) : m_argv{programName ? programName : m_fallbackName, nullptr} {}

    // For QApplication, which keeps both for its whole life.
    int &argc() { return m_argc; }
    char **argv() { return m_argv; }

private:
    int m_argc = 1;
    char m_fallbackName[8] = "pelmora";
    char *m_argv[2];
};
