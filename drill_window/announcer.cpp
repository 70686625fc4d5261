// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "drill_window/announcer.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QWidget>

// Which event is spoken. Qt 6.4 has no announcement event, and its AT-SPI bridge drops
// QAccessible::Alert. Of what the bridge passes on, Orca speaks a name or description change
// only on the object that has the focus, and then only a text sent along with the event, which
// Qt does not send (it sends the object); text changed in a line without focus is not spoken
// either. What Orca speaks wherever the focus is, is an object with the role notification that
// becomes showing (object:state-changed:showing, from QAccessible::ObjectShow): it says the role
// and the name. Orca queues what it says, so after a right answer the child hears the verdict and
// then the cell that the focus moved on to.

namespace {

Announcer *announcerOf(const QWidget *window)
{
    return window->findChild<Announcer *>(QString(), Qt::FindDirectChildrenOnly);
}

class AnnouncerAccessible : public QAccessibleObject {
public:
    explicit AnnouncerAccessible(Announcer *announcer) : QAccessibleObject(announcer) {}

    Announcer *announcer() const { return static_cast<Announcer *>(object()); }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? announcer()->text() : QString();
    }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(announcer()->parent());
    }
    // Tools that walk the tree ask every object for its extents, and Qt's AT-SPI bridge offers
    // them (the Component interface) only for an object with a rectangle that is not empty. The
    // announcer draws nothing: the window's top left pixel.
    QRect rect() const override
    {
        const auto *window = static_cast<const QWidget *>(announcer()->parent());
        return QRect(window->mapToGlobal(QPoint(0, 0)), QSize(1, 1));
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
};

class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget *window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override { return widgetChildCount() + (announcerOf(widget()) ? 1 : 0); }
    QAccessibleInterface *child(int index) const override
    {
        if (index == widgetChildCount())
            return QAccessible::queryAccessibleInterface(announcerOf(widget()));
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child && child->object() && child->object() == announcerOf(widget()))
            return widgetChildCount();
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    int widgetChildCount() const { return QAccessibleWidget::childCount(); }
};

QAccessibleInterface *announcerFactory(const QString &, QObject *object)
{
    if (auto *announcer = qobject_cast<Announcer *>(object))
        return new AnnouncerAccessible(announcer);
    return nullptr;
}

} // namespace

Announcer::Announcer(QWidget *window) : QObject(window)
{
    setObjectName(QStringLiteral("Announcer"));
    QAccessible::installFactory(announcerFactory); // installed once, however many windows
}

void Announcer::announce(const QString &text)
{
    m_text = text;
    // The name first, so that a reader which keeps names reads the new one.
    QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

QAccessibleInterface *Announcer::windowAccessible(QWidget *window)
{
    return new WindowAccessible(window);
}
