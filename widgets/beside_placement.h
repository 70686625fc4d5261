// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A window kept beside another without covering it: to its right, or below it when only that has
// room; whole on the screen; and again each time the other is moved or resized.

#include <QObject>
#include <QSize>

class QWidget;

// No Q_OBJECT: it needs no meta-object, and without one the programs that never place a window
// this way link none of it.
class BesidePlacement : public QObject {
public:
    // The sizes are at 100 % (96 logical dpi) and grow with the other window's screen; the window
    // is never made smaller than `smallest` nor than its own minimum size hint.
    BesidePlacement(QWidget &window, QSize preferred, QSize smallest);

    // Places the window beside `other` now, and follows `other` from now on.
    void placeBeside(QWidget &other);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_window;
    QSize m_preferred;
    QSize m_smallest;
};
