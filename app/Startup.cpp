#include "Startup.h"

#include "TDlgMain.h"
#include "UpdateCheck.h"

#include "core/ErrorReport.h"
#include "core/ProgramFolder.h"
#include "core/MessageBox.h"
#include "core/SettingsFile.h"
#include "data/TDMMain.h"
#include "db/DatabaseLocation.h"
#include "wizard/TWinMain.h"

#include <QCheckBox>

Startup::Startup()
{
    QObject::connect(&m_signals, &core::TerminationSignals::received, &m_signals,
                     core::guarded([this] { end(); }));
}

Startup::~Startup()
{
    // The window uses the data module to its end.
    m_mainWindow.reset();
    m_dataModule.reset();
}

bool Startup::run()
{
    // Before anything reads settings or opens a database: an installed program keeps them in the user's home.
    core::ProgramFolder::prepareUserFolders();
    {
        TDlgMain dialog;
        // A restore that fails is reported like the automatic ones; the dialog then starts as designed.
        core::runCommand([&] { dialog.FS.restore(); });
        if (!dialog.HideFirst->isChecked() && dialog.exec() != QDialog::Accepted)
            return false;
        // Leaving the block discards the dialog; its storage writes back what it restored when it was
        // not shown.
    }

    m_dataModule = std::make_unique<TDMMain>();
    if (!m_dataModule->OpenDatabase(QStringLiteral("db/privacydb.fdb"))) {
        // A shared database fails for reasons a new installation does not mend: the server, the password
        // or the path, which the reason names.
        const core::SettingsFile settings;
        const db::DatabaseLocation location = db::DatabaseLocation::read(settings);
        core::MessageBox::show(
            core::MessageBox::Critical, QStringLiteral("Tutelio"),
            location.isServer()
                ? QStringLiteral("Impossibile aprire il database sul server %1, l'applicazione sarà terminata.\n\n"
                                 "%2\n\nControllare la sezione [Database] del file delle impostazioni %3.")
                      .arg(location.server(), m_dataModule->lastError(), settings.path())
                : QStringLiteral("Impossibile aprire il database, l'applicazione sarà terminata.\n"
                                 "Una nuova installazione potrebbere risolvere il problema."));
        return false;
    }

    m_mainWindow = std::make_unique<TWinMain>(*m_dataModule);
    m_mainWindow->setCheckUpdate([window = m_mainWindow.get()] { UpdateCheck::CheckUpdateExecute(window); });
    m_mainWindow->show();
    return true;
}

void Startup::end()
{
    // A second signal while the loops are quitting has nothing left to do.
    if (m_ending)
        return;
    m_ending = true;
    if (m_mainWindow)
        m_mainWindow->endSession();
    core::ProgramEnd::request(0);
}
