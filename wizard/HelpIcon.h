#pragma once

#include <QLabel>

// A small picture that answers a click (the help icon beside the credentials). It is not a tab stop: what
// it shows is also reached through the page's help.
class HelpIcon : public QLabel
{
    Q_OBJECT
public:
    // The picture is a file beside the program ("images/Help.gif"); a missing file leaves a "?".
    HelpIcon(const QString& relativePath, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
