#pragma once

#include "core/ErrorReport.h"
#include "core/FileDialog.h"
#include "core/MessageBox.h"
#include "core/Resources.h"
#include "data/TDMMain.h"
#include "support/FindChild.h"
#include "support/ProgramFixture.h"
#include "support/WhenModal.h"
#include "wizard/TWinMain.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

// A started program on a copy of the sample database: settings as after the first run, the "dps" folder
// beside it, the main window shown. The template file is absent until a test writes it.
struct DocumentProgram
{
    DocumentProgram()
    {
        core::MessageBox::clearHistory();
        core::FileDialog::clearHistory();
        core::ProgramEnd::reset();
        fixture.writeFirstRunData(QStringLiteral("True"));
        fixture.set("DBUpdate", "Version", "261217");
        QDir(fixture.dir.path()).mkpath(QStringLiteral("dps"));
        if (!dm.OpenDatabase(QStringLiteral("db/esempio.fdb")))
            qFatal("OpenDatabase: %s", qPrintable(dm.lastError()));
    }

    TWinMain& window()
    {
        if (!main) {
            main = std::make_unique<TWinMain>(dm);
            main->show();
            if (!QTest::qWaitForWindowActive(main.get()))
                qFatal("the main window did not become active");
            QCoreApplication::processEvents();
        }
        return *main;
    }

    // A command of the main window, by its object name.
    QAction* action(const QString& name) { return findNamed<QAction>(window(), name); }

    QString templatePath() const { return fixture.file(QStringLiteral("dps/documento_programmatico.wpt")); }

    void writeTemplate(const QByteArray& bytes) const
    {
        QFile file(templatePath());
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the template file");
    }

    std::optional<QByteArray> templateBytes() const
    {
        QFile file(templatePath());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }

    static QByteArray shippedTemplate() { return *core::Resources::find("DOCUMENTS", "DPS"); }

    ProgramFixture fixture;
    TDMMain dm;
    std::unique_ptr<TWinMain> main;
};
