// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/beside_placement.h"

#include "widgets/error_box.h"
#include "widgets/window_size.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int Gap = 8; // between the two windows

} // namespace

BesidePlacement::BesidePlacement(QWidget &window, QSize preferred, QSize smallest)
    : QObject(&window), m_window(window), m_preferred(preferred), m_smallest(smallest)
{
}

void BesidePlacement::placeBeside(QWidget &other)
{
    other.installEventFilter(this);
    const QRect drill = other.frameGeometry();
    const QRect screen = other.screen()->availableGeometry();
    // The window manager's part, as it frames the other window: this window's own frame is not
    // known until it is mapped, and a frame place given before that lands on the client area.
    const QSize frame = drill.size() - other.size();
    const QPoint clientOffset = other.geometry().topLeft() - drill.topLeft();
    const QSize preferred = sizeOnScreen(*other.screen(), m_preferred);
    const QSize minimum = m_window.minimumSizeHint().expandedTo(sizeOnScreen(*other.screen(), m_smallest));
    const int roomRight = screen.right() - drill.right() - Gap - frame.width();
    const int roomBelow = screen.bottom() - drill.bottom() - Gap - frame.height();
    // The frame's top left and the client area's size; on a screen too small for both, running
    // off the screen's right edge rather than covering the other window.
    QRect place;
    if (roomRight >= minimum.width() || roomBelow < minimum.height())
        place = QRect(drill.right() + 1 + Gap, drill.top(), std::max(minimum.width(), std::min(roomRight, preferred.width())),
                      std::max(minimum.height(), drill.height() - frame.height()));
    else
        place = QRect(drill.left(), drill.bottom() + 1 + Gap, std::max(minimum.width(), drill.width() - frame.width()),
                      std::max(minimum.height(), std::min(roomBelow, preferred.height())));
    // The title bar on the screen, where the window can be dragged from, though the other
    // window's may not be.
    place.moveTopLeft(QPoint(std::max(place.left(), screen.left()), std::max(place.top(), screen.top())));
    m_window.setGeometry(place.translated(clientOffset));
}

// The window manager gives the other window its frame, and its size at 150 %, only after this
// window was placed at start; a child moving the other window takes this one along.
bool BesidePlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        runHandler(&m_window, [&] { placeBeside(*static_cast<QWidget *>(watched)); });
    return false;
}
