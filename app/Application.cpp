#include "Application.h"

#include "FileDialogModel.h"
#include "ProgramFonts.h"

#include "core/ErrorReport.h"
#include "core/FileDialog.h"
#include "core/ItalianLocale.h"
#include "core/MessageBox.h"
#include "core/Version.h"
#include "documents/ToolIcon.h"

#include <QFileDialog>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The texts are written with line breaks for a box of one width; as paragraphs they wrap at whatever width
// the box takes (QMessageBox's own measure: the text's width up to about 500 pixels), so no line ends
// halfway along a sentence.
QString paragraphsAsRichText(const QString& text)
{
    QString html;
    const QStringList paragraphs = core::MessageBox::paragraphs(text);
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        const int below = i + 1 < paragraphs.size() ? 6 : 0;
        html += QStringLiteral("<p style=\"margin-top:0px; margin-bottom:%1px\">%2</p>")
                    .arg(below)
                    .arg(paragraphs.at(i).toHtmlEscaped());
    }
    return html;
}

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
    QMessageBox box(qtIcon, caption, paragraphsAsRichText(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::RichText);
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
    QFileDialog dialog(QApplication::activeWindow(), asked.caption, asked.suggestedPath,
                       asked.filters.join(QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!asked.selectedFilter.isEmpty())
        dialog.selectNameFilter(asked.selectedFilter);
    // Only Qt's own dialog uses it; a desktop's native dialog speaks the desktop's language.
    dialog.setProxyModel(new FileDialogModel(&dialog));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return core::FileDialog::Choice{dialog.selectedFiles().constFirst(), dialog.selectedNameFilter()};
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("tutelio"));
    setApplicationVersion(QString::fromUtf8(core::version::fileVersion));
    // The installed menu entry (dist/linux): a Wayland desktop ties the windows to it by this name.
    setDesktopFileName(QStringLiteral("it.norvallo.Tutelio"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tutelio.svg")));
    // Before any window exists: widgets take the default locale when they are built.
    core::ItalianLocale::install();
    ProgramFonts::installTahoma();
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
