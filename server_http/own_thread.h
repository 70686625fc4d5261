// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// An object whose work runs on a thread of its own: moved there, started there, deleted there
// when the thread finishes.

#include <QObject>
#include <QThread>

template <typename Object, typename Start>
Object *onThreadOfItsOwn(QThread &thread, Object *object, Start start)
{
    object->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, object, start);
    QObject::connect(&thread, &QThread::finished, object, &QObject::deleteLater);
    return object;
}
