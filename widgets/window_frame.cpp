// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/window_frame.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A window manager answers within a few milliseconds; one that has not after this is taken to
// ignore the request, and the window is shown without waiting longer.
constexpr int AnswerTimeoutMs = 500;

template <class Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;
template <class Reply> ReplyPointer<Reply> owned(Reply *reply) { return {reply, &std::free}; }

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, true, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a window's property, or nothing where the window has no such property.
std::optional<std::vector<uint32_t>> property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name,
                                              xcb_atom_t type)
{
    const auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, false, window, name, type, 0, 1024), nullptr));
    if (!reply || reply->type != type || reply->format != 32)
        return std::nullopt;
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

xcb_window_t rootOf(xcb_connection_t *connection, xcb_window_t window)
{
    const auto reply = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

} // namespace

std::optional<QMargins> askWindowManagerFrame(QWidget &window)
{
    // Only Qt's X11 platform has a connection of its own (the offscreen one may answer with none).
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const auto id = xcb_window_t(window.winId());
    const xcb_window_t root = rootOf(connection, id);
    const xcb_atom_t supported = atom(connection, "_NET_SUPPORTED");
    const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    // A window manager names what it understands on the root window; without one, nothing is asked.
    if (root == XCB_WINDOW_NONE || supported == XCB_ATOM_NONE || request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE)
        return std::nullopt;
    const auto features = property(connection, root, supported, XCB_ATOM_ATOM);
    if (!features || std::find(features->begin(), features->end(), request) == features->end())
        return std::nullopt;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, false, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);

    // Qt reads the connection's events on a thread of its own, so the answer, the property on the
    // window, is looked for rather than waited for.
    const QDeadlineTimer deadline(AnswerTimeoutMs);
    std::optional<std::vector<uint32_t>> answer;
    while (!(answer = property(connection, id, extents, XCB_ATOM_CARDINAL)) && !deadline.hasExpired())
        QThread::usleep(500);
    if (!answer || answer->size() != 4)
        return std::nullopt;
    // Left, right, top, bottom, in device pixels.
    const qreal ratio = window.devicePixelRatioF();
    const auto inWindowPixels = [ratio](uint32_t pixels) { return int(std::ceil(pixels / ratio)); };
    return QMargins(inWindowPixels((*answer)[0]), inWindowPixels((*answer)[2]), inWindowPixels((*answer)[1]),
                    inWindowPixels((*answer)[3]));
}
