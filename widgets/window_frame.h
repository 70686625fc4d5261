// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The frame, title bar included, that an X11 window manager puts around a top-level window.

#include <QMargins>

#include <optional>

class QWidget;

// Asks the window manager, before the window is first shown, how thick the frame around it will
// be (_NET_REQUEST_FRAME_EXTENTS), so that the window can be given its outer size before it
// appears rather than be resized on the screen. In the window's own pixels, rounded up. Nothing
// where there is no window manager that answers such a request (none running, Wayland), or when
// it does not answer within a moment. Creates the window's native window.
std::optional<QMargins> askWindowManagerFrame(QWidget &window);
