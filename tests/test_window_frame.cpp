// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The drill window as a window manager frames it: the frame, title bar included, stands at 6, 4
// on the screen; up to 125 % it is 653 x 479 with the whole drill in view; beyond, the window
// grows to hold the drill and its frame stays on the screen. The window comes up at that size at
// once. Measured on the X server, in device pixels, as the window manager placed the frame. Runs
// under openbox once for each desktop scale (see tests/CMakeLists.txt).

#include "drill_window/form1.h"
#include "widgets/screen_scaling.h"

#include <QAbstractNativeEventFilter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

template <class Reply> std::unique_ptr<Reply, decltype(&std::free)> owned(Reply *reply) { return {reply, &std::free}; }

xcb_connection_t *x11Connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

QRect geometryOnScreen(xcb_window_t window)
{
    xcb_connection_t *connection = x11Connection();
    const auto geometry = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    const auto place = owned(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, geometry->root, 0, 0), nullptr));
    const int border = geometry->border_width;
    return QRect(place->dst_x - border, place->dst_y - border, geometry->width + 2 * border,
                 geometry->height + 2 * border);
}

// The window manager's frame: the ancestor of the window that is a child of the root window.
xcb_window_t frameOf(xcb_window_t window)
{
    xcb_connection_t *connection = x11Connection();
    for (;;) {
        const auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
}

xcb_window_t rootOf(xcb_window_t window)
{
    xcb_connection_t *connection = x11Connection();
    return owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr))->root;
}

} // namespace

// The sizes the X server gives a window after it has been mapped: each is a resize on the screen.
class ResizesOnceMapped : public QAbstractNativeEventFilter {
public:
    explicit ResizesOnceMapped(const QWidget &window) : m_window(window) {}
    QList<QSize> sizes;

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const auto window = xcb_window_t(m_window.internalWinId());
        const int type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY && reinterpret_cast<const xcb_map_notify_event_t *>(event)->window == window)
            m_mapped = true;
        if (const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            type == XCB_CONFIGURE_NOTIFY && configure->window == window) {
            const QSize size(configure->width, configure->height);
            if (m_mapped && size != m_lastSize)
                sizes << size;
            m_lastSize = size;
        }
        return false;
    }

private:
    const QWidget &m_window;
    bool m_mapped = false;
    QSize m_lastSize;
};

class TestWindowFrame : public QObject {
    Q_OBJECT
    std::unique_ptr<TForm1> form;
    std::unique_ptr<ResizesOnceMapped> resizes;

    int ratio() const { return int(form->devicePixelRatio()); }
    // The desktop's scale in percent: 100 at Xft.dpi 96, 125 at 120, 150 at 144, 200 at 192.
    int scalePercent() const { return qRound(form->screen()->logicalDotsPerInchY() * ratio() * 100 / 96); }
    xcb_window_t clientWindow() const { return xcb_window_t(form->winId()); }
    QRect frame() const { return geometryOnScreen(frameOf(clientWindow())); }
    QRect client() const { return geometryOnScreen(clientWindow()); }

public:
    static void initMain() { ScreenScaling::takeWholeDeviceRatios(); } // as in main()

private slots:
    void initTestCase()
    {
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi, false); // as in the program
        QVERIFY(x11Connection());
        form = std::make_unique<TForm1>();
        resizes = std::make_unique<ResizesOnceMapped>(*form);
        qApp->installNativeEventFilter(resizes.get());
        form->showAtStart();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // A window manager frames the window: without one this test shows nothing.
        QTRY_VERIFY_WITH_TIMEOUT(frame() != client(), 10000);
    }
    void cleanupTestCase()
    {
        qApp->removeNativeEventFilter(resizes.get());
        form.reset();
    }

    // In device pixels the frame starts at 6, 4 in the window's own pixels: at 200 % a frame
    // edge of an odd width leaves it one device pixel off 12, 8.
    void frameAtItsPlace()
    {
        const QRect frame = this->frame();
        QCOMPARE(QPoint(frame.x() / ratio(), frame.y() / ratio()), QPoint(6, 4));
        QCOMPARE(form->frameGeometry().topLeft(), QPoint(6, 4)); // as Qt reports it
    }

    void frameOnTheScreen()
    {
        QVERIFY(geometryOnScreen(rootOf(clientWindow())).contains(frame()));
        QVERIFY2(frame().top() >= 0 && client().top() > frame().top(), "the title bar is on the screen");
    }

    // Up to 125 % the frame has the stated outer size; beyond, the window is at least that large.
    void outerSize()
    {
        const QSize stated = QSize(653, 479) * ratio();
        if (scalePercent() < 150)
            QCOMPARE(frame().size(), stated);
        else
            QVERIFY(frame().width() >= stated.width() - ratio() && frame().height() >= stated.height() - ratio());
    }

    void wholeDrillInViewWithoutScrollBars()
    {
        auto *scroll = form->findChild<QScrollArea *>();
        // The scroll area sets its bars at a layout request it posts to itself: on a busy machine
        // that may still wait in the queue when the window is active, with the bars of the
        // window's first, smaller size still shown.
        QTRY_VERIFY(!scroll->horizontalScrollBar()->isVisible());
        QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
        const QWidget *content = scroll->widget();
        QVERIFY(scroll->viewport()->rect().contains(QRect(content->mapTo(scroll->viewport(), QPoint()), content->size())));
    }

    // The window appears at its size: the X server does not resize it once it is mapped.
    void notResizedOnceMapped()
    {
        QString sizes;
        for (QSize size : resizes->sizes)
            sizes += QString(" %1x%2").arg(size.width()).arg(size.height());
        QVERIFY2(resizes->sizes.isEmpty(), qPrintable("resized to" + sizes));
    }
};

QTEST_MAIN(TestWindowFrame)
#include "test_window_frame.moc"
