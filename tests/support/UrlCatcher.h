#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Receives the addresses that the program hands to the desktop's browser (install it with
// QDesktopServices::setUrlHandler(scheme, &catcher, "open")).
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};
