#include "Text1252.h"

#include "Error.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace core {

namespace {
constexpr const char* kCodec = "windows-1252";

bool tryEncode(const QString& text, QByteArray& out)
{
    QStringEncoder encoder(kCodec);
    out = encoder.encode(text);
    if (encoder.hasError())
        return false;
    // The ICU codec maps a few characters to "best fit" look-alikes without an error; only a lossless
    // round trip proves the text is really representable.
    return Text1252::decode(out) == text;
}
} // namespace

QString Text1252::decode(const QByteArray& bytes)
{
    QStringDecoder decoder(kCodec);
    return decoder.decode(bytes);
}

QByteArray Text1252::encode(const QString& text, const QString& what)
{
    QByteArray out;
    if (!tryEncode(text, out))
        throw Error(QStringLiteral("Il testo di \"%1\" contiene caratteri non ammessi (sono accettati solo i "
                                   "caratteri dell'alfabeto latino occidentale).")
                        .arg(what));
    return out;
}

bool Text1252::canEncode(const QString& text)
{
    QByteArray out;
    return tryEncode(text, out);
}

} // namespace core
