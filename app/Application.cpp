#include "Application.h"

#include "core/ErrorReport.h"
#include "core/FileDialog.h"
#include "core/MessageBox.h"
#include "core/Version.h"
#include "documents/ToolIcon.h"

#include <QFileDialog>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>

namespace {

core::MessageBox::Button present(core::MessageBox::Icon icon, const QString& caption, const QString& text,
                                 int buttons, core::MessageBox::Button defaultButton)
{
    using core::MessageBox;
    static const QPair<MessageBox::Button, QMessageBox::StandardButton> kButtons[] = {
        {MessageBox::Ok, QMessageBox::Ok},
        {MessageBox::Cancel, QMessageBox::Cancel},
        {MessageBox::Yes, QMessageBox::Yes},
        {MessageBox::No, QMessageBox::No},
    };
    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    switch (icon) {
    case MessageBox::Information:
        qtIcon = QMessageBox::Information;
        break;
    case MessageBox::Warning:
        qtIcon = QMessageBox::Warning;
        break;
    case MessageBox::Critical:
        qtIcon = QMessageBox::Critical;
        break;
    case MessageBox::Question:
        qtIcon = QMessageBox::Question;
        break;
    case MessageBox::NoIcon:
        break;
    }
    QMessageBox box(qtIcon, caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    for (const auto& [ours, qt] : kButtons) {
        if (buttons & ours)
            box.addButton(qt);
    }
    if (box.buttons().isEmpty())
        box.addButton(QMessageBox::Ok);
    for (const auto& [ours, qt] : kButtons) {
        if (ours == defaultButton && box.button(qt))
            box.setDefaultButton(qt);
    }
    const int answer = box.exec();
    for (const auto& [ours, qt] : kButtons) {
        if (answer == qt)
            return ours;
    }
    // The close box of a question counts as its cancelling answer.
    if (buttons & MessageBox::Cancel)
        return MessageBox::Cancel;
    if (buttons & MessageBox::No)
        return MessageBox::No;
    return MessageBox::Ok;
}

std::optional<core::FileDialog::Choice> askFile(const core::FileDialog::Asked& asked)
{
    QString selected = asked.selectedFilter;
    const QString path =
        QFileDialog::getSaveFileName(QApplication::activeWindow(), asked.caption, asked.suggestedPath,
                                     asked.filters.join(QStringLiteral(";;")), &selected);
    if (path.isEmpty())
        return std::nullopt;
    return core::FileDialog::Choice{path, selected};
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("tutelio"));
    setApplicationVersion(QString::fromUtf8(core::version::fileVersion));
    core::MessageBox::setApplicationTitle(QString::fromUtf8(core::version::applicationTitle));
    core::MessageBox::setPresenter(present);
    core::FileDialog::setPresenter(askFile);
    // Where the desktop's icon theme lacks a toolbar icon (or there is no desktop theme), the program's
    // own choice of theme draws it rather than a misleading stand-in.
    QIcon::setFallbackThemeName(QLatin1String(ToolIcon::kFallbackTheme));
}

Application::~Application()
{
    core::MessageBox::setPresenter({});
    core::FileDialog::setPresenter({});
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // Every event passes here: runCommand is a template, so this costs no allocation.
    bool handled = false;
    core::runCommand([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
