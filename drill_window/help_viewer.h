// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The help button's side of help: it asks the help program, pelmora-help, to show the help file
// at its contents. The help window lives in that process, so whatever a help page does there,
// the drill goes on. A bare file name is looked for in the current directory, then in the
// installed data directory, then beside the program; a missing file is the help window's affair
// and the program is not told. The help program ends with this object, and with the program.

#include <QObject>
#include <QStringList>

class QProcess;

class HelpViewer : public QObject {
    Q_OBJECT
public:
    explicit HelpViewer(QObject *parent = nullptr);
    ~HelpViewer() override; // ends the help program: the program no longer needs it

    // Opens the help window at the contents of the named file, or brings it back there; a help
    // program that has ended is started again.
    void showContents(const QString &fileName);

    // Where a bare name is looked for, in order.
    static QStringList searchDirectories();
    // The help program: beside this program (the build tree), else where it is installed
    // (../libexec/pelmora from the program's folder), never from PATH; when it is in neither
    // place, the installed one, which then fails to start with a warning.
    static QString defaultProgram();

    // Another help program than defaultProgram(), which is otherwise looked up at the first help.
    void setProgram(const QString &program) { m_program = program; }
    // The help program's process; for tests.
    QProcess *process() const { return m_process; }

private:
    QString m_program; // empty until help is first shown, unless set
    QProcess *m_process;
};
