/*
 * Turns an RtfParseResult into an Italian message for the user. Ok gives an empty string and an
 * empty input a fixed sentence; every other status names its problem inside a common sentence with
 * the byte offset.
 */
#include "RtfParseResult.h"

namespace richtext {

QString RtfParseResult::message() const
{
    QString what;
    switch (status) {
    case RtfStatus::Ok:
        return QString();
    case RtfStatus::EmptyInput:
        // An empty input has no meaningful position, so no offset is shown.
        return QStringLiteral("Il documento RTF è vuoto.");
    case RtfStatus::NotRtf:
        what = QStringLiteral("il contenuto non è in formato RTF");
        break;
    case RtfStatus::UnexpectedEnd:
        what = QStringLiteral("il documento è troncato");
        break;
    case RtfStatus::UnbalancedGroupEnd:
        what = QStringLiteral("una parentesi graffa chiusa non ha la sua aperta");
        break;
    case RtfStatus::NestingTooDeep:
        what = QStringLiteral("i gruppi sono annidati troppo in profondità");
        break;
    case RtfStatus::ControlWordTooLong:
        what = QStringLiteral("una parola di controllo è troppo lunga");
        break;
    case RtfStatus::ParameterOutOfRange:
        what = QStringLiteral("un parametro numerico è fuori dall'intervallo ammesso");
        break;
    case RtfStatus::InvalidHexEscape:
        what = QStringLiteral("un carattere esadecimale non è valido");
        break;
    case RtfStatus::InvalidBinaryLength:
        what = QStringLiteral("la lunghezza di un blocco binario non è valida");
        break;
    }
    // The offset is the value stored in the result: the start of the offending token, or the input
    // size when the input ended early.
    return QStringLiteral("Il documento RTF non è valido: %1 (posizione %2).").arg(what).arg(offset);
}

} // namespace richtext
