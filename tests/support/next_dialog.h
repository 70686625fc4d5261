// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The next modal dialog answered as the test says, and a file dialog answered with a path.

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QtTest>

#include <functional>

// Does with the next modal dialog what the test says, as soon as it opens.
class NextDialog {
public:
    explicit NextDialog(std::function<void(QWidget *)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                m_timer.stop();
                m_seen = true;
                m_answer(dialog);
            }
        });
        m_timer.start();
    }
    bool seen() const { return m_seen; }

private:
    std::function<void(QWidget *)> m_answer;
    QTimer m_timer;
    bool m_seen = false;
};

// Answers the file dialog with this path. QFileDialog::selectFile leaves the name field as it
// is while the field has the focus, which it takes when the dialog becomes active, sooner or
// later: taken from it first.
inline void acceptFile(QFileDialog *files, const QString &path)
{
    if (QWidget *focused = files->focusWidget())
        focused->clearFocus();
    files->selectFile(path);
    const QStringList chosen = files->selectedFiles();
    static_cast<QDialog *>(files)->accept(); // whatever it holds: a dialog left open stops the test
    QCOMPARE(chosen, QStringList(path));
}
