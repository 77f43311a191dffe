#pragma once

#include <QObject>
#include <QString>

// The child of `parent` of type T named `name`, however deep. Windows keep their widgets to themselves;
// tests reach them by the object names the windows give them. A missing one is a broken test setup, so
// the run stops there with its name.
template <typename T> T* findNamed(const QObject& parent, const QString& name)
{
    T* found = parent.findChild<T*>(name);
    if (!found)
        qFatal("%s has no %s named \"%s\"", qPrintable(parent.objectName()), T::staticMetaObject.className(),
               qPrintable(name));
    return found;
}
