#pragma once

#include <QIdentityProxyModel>

// The file list of Qt's own file dialog, with sizes and dates in the program's locale. Qt's file model
// formats them with the system's locale, which under LANG=C is English ("16 Dec 2026", "0 bytes") whatever
// the program's default; this proxy formats them again with the default locale. Everything else, sorting
// included, is the file model's own.
class FileDialogModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
