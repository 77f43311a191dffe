/*
 * Builds the breach register as a one-sheet TableDocument. RegisterRows reads the project's
 * breaches, ordered by discovery. Each row becomes eleven cells through filled, moment, flag and
 * countedCategories. BreachDeadline supplies the 72-hour term cell. The heading joins an article
 * line with ProcessingRegister::controllerHeading.
 */
#include "BreachRegister.h"

#include "BreachDeadline.h"
#include "ProcessingRegister.h"
#include "RegisterRows.h"
#include "TableDocumentExport.h"

#include <optional>

namespace {

QString filled(const QString& text)
{
    // Empty text becomes the shared missingText, so a blank cell always asks to be filled.
    return text.isEmpty() ? TableDocumentExport::missingText() : text;
}

QString moment(const QVariant& value)
{
    const QDateTime when = value.toDateTime();
    // A null or invalid value gives an empty string, which filled() then marks as missing.
    return when.isValid() ? when.toString(QStringLiteral("dd/MM/yyyy hh:mm")) : QString();
}

// A yes/no column: none when it was not stated.
std::optional<bool> flag(const QVariant& value)
{
    // Null means the flag was not stated. Any nonzero integer means yes.
    if (value.isNull())
        return std::nullopt;
    return value.toInt() != 0;
}

// "categories - circa N"; either may be missing, both make "da compilare".
QString countedCategories(const QString& categories, const QVariant& number)
{
    // Example: "clienti" with 120 gives "clienti - circa 120". An empty category with 120 gives
    // "circa 120". Empty with null gives missingText.
    QString out = categories;
    if (!number.isNull()) {
        const QString count = QStringLiteral("circa %1").arg(number.toLongLong());
        out = out.isEmpty() ? count : out + QStringLiteral(" - ") + count;
    }
    return filled(out);
}

} // namespace

report::TableDocument BreachRegister::build(TDMMain& dm, const QDateTime& now)
{
    // The arguments are: the table with its alias, the plain columns, no extra expressions, the
    // from clause, the project filter bound to :PROJECT, and the order by discovery, then ID.
    const RegisterRows rows(
        dm, {QStringLiteral("VIOLAZIONI"),
             QStringLiteral("V"),
             {QStringLiteral("ID"), QStringLiteral("DATA_VIOLAZIONE"), QStringLiteral("DATA_SCOPERTA"),
              QStringLiteral("DATA_NOTIFICA"), QStringLiteral("MOTIVO_RITARDO"),
              QStringLiteral("RISERVATEZZA"), QStringLiteral("INTEGRITA"), QStringLiteral("DISPONIBILITA"),
              QStringLiteral("DESCRIZIONE"), QStringLiteral("CATEGORIE_INTERESSATI"),
              QStringLiteral("NUM_INTERESSATI"), QStringLiteral("CATEGORIE_REGISTRAZIONI"),
              QStringLiteral("NUM_REGISTRAZIONI"), QStringLiteral("CONSEGUENZE"), QStringLiteral("MISURE"),
              QStringLiteral("NOTIFICATA"), QStringLiteral("MOTIVO_NOTIFICA"), QStringLiteral("COMUNICATA"),
              QStringLiteral("MOTIVO_COMUNICAZIONE")},
             {},
             QStringLiteral("VIOLAZIONI V"),
             QStringLiteral("V.PROJECT_ID = :PROJECT"),
             QStringLiteral("V.DATA_SCOPERTA, V.ID")});

    // The eleven titles fix the cell order that each appended row must follow.
    report::TableSheet breaches{
        QStringLiteral("Violazioni dei dati personali"),
        {QStringLiteral("Data della violazione"), QStringLiteral("Data della scoperta"),
         QStringLiteral("Natura della violazione"), QStringLiteral("Descrizione"),
         QStringLiteral("Interessati (categorie e numero approssimativo)"),
         QStringLiteral("Registrazioni (categorie e numero approssimativo)"),
         QStringLiteral("Probabili conseguenze"), QStringLiteral("Misure adottate o proposte"),
         QStringLiteral("Notifica al Garante (art. 33)"), QStringLiteral("Termine di 72 ore"),
         QStringLiteral("Comunicazione agli interessati (art. 34)")},
        {}};
    for (int r = 0; r < rows.size(); ++r) {
        // t reads a column as text and v as its raw QVariant, both for row r.
        const auto t = [&](const char* column) { return rows.text(r, QString::fromLatin1(column)); };
        const auto v = [&](const char* column) { return rows.value(r, QString::fromLatin1(column)); };

        QStringList nature;
        // Only the value 1 counts. The losses are listed in a fixed order, and with none set the
        // cell becomes missingText.
        if (v("RISERVATEZZA").toInt() == 1)
            nature << QStringLiteral("perdita di riservatezza");
        if (v("INTEGRITA").toInt() == 1)
            nature << QStringLiteral("perdita di integrità");
        if (v("DISPONIBILITA").toInt() == 1)
            nature << QStringLiteral("perdita di disponibilità");

        const std::optional<bool> notified = flag(v("NOTIFICATA"));
        // The cell has three cases. Unstated gives missingText. Yes gives "Sì, il " with the time,
        // or missingText for the time. No gives "No".
        QString notification = !notified   ? TableDocumentExport::missingText()
                               : *notified ? QStringLiteral("Sì, il ") + filled(moment(v("DATA_NOTIFICA")))
                                           : QStringLiteral("No");
        // A stored reason is always shown. An explicit no without a reason adds a line asking for
        // one.
        if (!t("MOTIVO_NOTIFICA").isEmpty())
            notification += QStringLiteral("\nMotivo: ") + t("MOTIVO_NOTIFICA");
        else if (notified == false)
            notification += QStringLiteral("\nMotivo: ") + TableDocumentExport::missingText();
        // The delay reason is appended whatever the flag says.
        if (!t("MOTIVO_RITARDO").isEmpty())
            notification += QStringLiteral("\nMotivo del ritardo: ") + t("MOTIVO_RITARDO");

        // The untrimmed texts are passed, and compute trims them itself before testing for blanks.
        const report::BreachDeadline deadline =
            report::BreachDeadline::compute(v("DATA_SCOPERTA").toDateTime(), v("DATA_NOTIFICA").toDateTime(),
                                            notified, t("MOTIVO_RITARDO"), t("MOTIVO_NOTIFICA"), now);
        QString term = deadline.text();
        // Only an unjustified miss gets the extra line asking for the delay reason.
        if (deadline.missedWithoutReason())
            term += QStringLiteral("\nMotivo del ritardo: ") + TableDocumentExport::missingText();

        const std::optional<bool> communicated = flag(v("COMUNICATA"));
        QString communication = !communicated   ? TableDocumentExport::missingText()
                                : *communicated ? QStringLiteral("Sì")
                                                : QStringLiteral("No");
        if (!t("MOTIVO_COMUNICAZIONE").isEmpty())
            communication += QStringLiteral("\nMotivo: ") + t("MOTIVO_COMUNICAZIONE");
        else if (communicated == false)
            communication += QStringLiteral("\nMotivo: ") + TableDocumentExport::missingText();

        // An unknown breach date reads "non nota" rather than missingText, because it may not be
        // known. A missing discovery date still reads as missing.
        breaches.rows.append(
            {v("DATA_VIOLAZIONE").isNull() ? QStringLiteral("non nota") : moment(v("DATA_VIOLAZIONE")),
             filled(moment(v("DATA_SCOPERTA"))), filled(nature.join(QStringLiteral(", "))),
             filled(t("DESCRIZIONE")), countedCategories(t("CATEGORIE_INTERESSATI"), v("NUM_INTERESSATI")),
             countedCategories(t("CATEGORIE_REGISTRAZIONI"), v("NUM_REGISTRAZIONI")),
             filled(t("CONSEGUENZE")), filled(t("MISURE")), notification, term, communication});
    }

    report::TableDocument document;
    document.title = QStringLiteral("Registro delle violazioni dei dati personali");
    // controllerHeading adds its lines after the article line, in the order it builds them.
    document.heading << QStringLiteral("Art. 33, par. 5, del Regolamento (UE) 2016/679 (GDPR)")
                     << ProcessingRegister::controllerHeading(dm);
    document.sheets = {breaches};
    return document;
}
