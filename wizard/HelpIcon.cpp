/*
 * A label that shows a help picture, or a "?" when the picture won't load, and emits clicked() on
 * a left-button release inside it.
 */
#include "HelpIcon.h"

#include "core/ProgramFolder.h"

#include <QMouseEvent>
#include <QPixmap>

HelpIcon::HelpIcon(const QString& relativePath, QWidget* parent) : QLabel(parent)
{
    setFixedSize(24, 24);
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignCenter);
    const QPixmap picture(core::ProgramFolder::path() + relativePath);
    if (picture.isNull())
        setText(QStringLiteral("?"));
    else
        setPixmap(picture);
}

void HelpIcon::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // Checking the release point means a press dragged off the icon before release is not a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
