/*
 * Reformats two display columns of a QFileSystemModel source with the default locale: the size
 * through formattedDataSize and the modification date in short format. Other roles and columns,
 * and any source of another type, pass through unchanged.
 */
#include "FileDialogModel.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>

QVariant FileDialogModel::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || !index.isValid())
        return QIdentityProxyModel::data(index, role);
    // isDir(), size() and lastModified() take the source model's own indexes.
    const QModelIndex source = mapToSource(index);
    // The columns of QFileSystemModel: name, size, type, date modified.
    switch (index.column()) {
    case 1:
        // Folders show no size.
        if (files->isDir(source))
            return QIdentityProxyModel::data(index, role);
        return QLocale().formattedDataSize(files->size(source));
    case 3:
        return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    default:
        return QIdentityProxyModel::data(index, role);
    }
}
