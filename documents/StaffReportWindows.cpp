/*
 * Commands that prepare the staff's reports under a wait cursor and show them in a modal
 * ReportPreview. Each builds the preview inside a scope holding WaitCursor, so the cursor is
 * restored before the preview or any message box opens.
 */
#include "StaffReportWindows.h"

#include "DocumentFiles.h"
#include "ReportPreview.h"
#include "WaitCursor.h"
#include "core/MessageBox.h"
#include "reports/StaffReports.h"

#include <memory>

const QString& StaffReportWindows::adviceText()
{
    // Built once on first use and shared by every call.
    static const QString text = QStringLiteral(
        "Si consiglia di modificare opportunamente i modelli di lettere di incarico in base alla selezione "
        "effettuata.\r\n"
        "\r\n"
        "Tutte le lettere di incarico inizialmente fanno riferimento al conferimento di incarico da parte "
        "del\r\n"
        "TITOLARE DEL TRATTAMENNTO, nel caso in cui si scelga di utilizzare il RESPONSABILE al\r\n"
        "posto del TITOLARE, modificare le lettere di incarico con un Word processor tipo \"Microsoft "
        "Word\", "
        "\"WordPad\"\r\n"
        "o altri editor di file RTF.\r\n"
        "\r\n"
        "I modelli di lettere di incarico si trovano nella sotto cartella DPS della cartella di "
        "installazione "
        "di\r\n"
        "Tutelio.\r\n"
        "\r\n"
        "Attenzione a non modificare il testo contenuto tra parentesi quadre.");
    return text;
}

void StaffReportWindows::PrintLettere(TDMMain& dm, QWidget* parent)
{
    // The advice is shown before anything is prepared, whatever the outcome.
    core::MessageBox::show(core::MessageBox::Information, QStringLiteral("Attenzione"), adviceText());
    int persons = 0;
    std::unique_ptr<ReportPreview> preview;
    {
        const WaitCursor wait;
        // prepareLetters reports through persons how many letters it made; with none, no preview
        // is built and the report is dropped.
        report::PreparedReport letters = StaffReports::prepareLetters(dm, &persons);
        if (persons > 0)
            preview =
                std::make_unique<ReportPreview>(std::move(letters), parent, DocumentFiles::lettersName(dm));
    }
    // A null preview is the zero-letters case, answered with an information box instead.
    if (!preview) {
        core::MessageBox::show(core::MessageBox::Information, core::MessageBox::applicationTitle(),
                               StaffReports::noLettersText());
        return;
    }
    preview->exec();
}

void StaffReportWindows::PrintPswdList(TDMMain& dm, QWidget* parent)
{
    std::unique_ptr<ReportPreview> preview;
    {
        const WaitCursor wait;
        // The password list always gets a preview, without a count check.
        preview = std::make_unique<ReportPreview>(StaffReports::preparePasswordList(dm), parent,
                                                  DocumentFiles::usersName(dm));
    }
    preview->exec();
}
