// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The reference for start-up time and memory: the least a Qt Widgets program shows, a window
// of the drill window's size with one label. Whatever Pelmora takes beyond this is ours.

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Pelmora reference"));
    window.resize(653, 479);
    QLabel label(QStringLiteral("Reference window"), &window);
    label.move(8, 8);
    window.show();
    return QApplication::exec();
}
