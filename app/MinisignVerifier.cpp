/*
 * Checks minisign signatures with libsodium. fromPublicKey() splits the key line into key id and
 * Ed25519 key. verifyData() and verifyFile() both parse the signature file, compute a BLAKE2b-512
 * hash of the data (in one call, or streamed in 1 MiB pieces) and hand it to check(). check()
 * compares key ids, verifies the signature over the hash, then the global signature over signature
 * plus trusted comment. Every refusal leaves a reason in `why` when one is asked for.
 */
#include "MinisignVerifier.h"

#include <QFile>
#include <QList>
#include <sodium.h>

namespace {

// The length of the key id, both in the key line and in the signature line.
constexpr qsizetype KeyIdBytes = 8;
constexpr qsizetype HashBytes = 64; // BLAKE2b-512 of the "ED" form
// Files are hashed or read in pieces of this size.
constexpr qint64 ChunkBytes = 1 << 20;

// A null `why` means the caller wants no reason.
void fail(QString* why, const QString& reason)
{
    if (why)
        *why = reason;
}

// Strict base64: anything that is not clean base64 is refused rather than half decoded.
std::optional<QByteArray> decode(const QByteArray& text)
{
    // trimmed() drops surrounding whitespace first, so a line with trailing spaces still decodes.
    const auto result =
        QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

} // namespace

struct MinisignVerifier::Signature
{
    QByteArray keyId;
    QByteArray signature;
    QByteArray trustedComment; // the text after "trusted comment: "
    QByteArray globalSignature;
};

std::optional<MinisignVerifier> MinisignVerifier::fromPublicKey(const QString& keyLine)
{
    // libsodium must be initialised before any other call; a negative result means it cannot be
    // used.
    if (sodium_init() < 0)
        return std::nullopt;
    const std::optional<QByteArray> raw = decode(keyLine.toLatin1());
    // The decoded key must be exactly 2 + 8 + 32 = 42 bytes and begin with "Ed".
    if (!raw || raw->size() != 2 + KeyIdBytes + qsizetype(crypto_sign_PUBLICKEYBYTES) ||
        !raw->startsWith("Ed"))
        return std::nullopt;
    MinisignVerifier verifier;
    verifier.m_keyId = raw->mid(2, KeyIdBytes);
    verifier.m_publicKey = raw->mid(2 + KeyIdBytes);
    return verifier;
}

std::optional<MinisignVerifier::Signature> MinisignVerifier::parse(const QByteArray& signatureFile,
                                                                   QString* why)
{
    // Splitting on '\n' and dropping a trailing '\r' lets files with CRLF endings parse; lines
    // after the fourth are ignored.
    QList<QByteArray> lines = signatureFile.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    static const QByteArray trustedPrefix = "trusted comment: ";
    // The untrusted comment is only checked for its prefix; the second line holds the signature,
    // the third the trusted comment and the fourth the global signature.
    if (lines.size() < 4 || !lines[0].startsWith("untrusted comment:") ||
        !lines[2].startsWith(trustedPrefix)) {
        fail(why, QStringLiteral("file della firma non ben formato"));
        return std::nullopt;
    }
    const std::optional<QByteArray> raw = decode(lines[1]);
    // 2 + 8 + 64 = 74 bytes; the length is checked before the algorithm, so only a legacy
    // signature of the right length gets its own message below.
    if (!raw || raw->size() != 2 + KeyIdBytes + qsizetype(crypto_sign_BYTES)) {
        fail(why, QStringLiteral("riga della firma non ben formata"));
        return std::nullopt;
    }
    Signature s;
    const QByteArray algorithm = raw->left(2);
    if (algorithm == "Ed") {
        fail(why, QStringLiteral(
                      "firma nella vecchia forma \"Ed\", che non firma l'hash BLAKE2b dei dati: rifiutata"));
        return std::nullopt;
    }
    if (algorithm != "ED") {
        fail(why, QStringLiteral("algoritmo di firma sconosciuto"));
        return std::nullopt;
    }
    s.keyId = raw->mid(2, KeyIdBytes);
    s.signature = raw->mid(2 + KeyIdBytes);
    // Taken byte for byte after the prefix, with '\r' already removed, since the global signature
    // covers exactly these bytes.
    s.trustedComment = lines[2].mid(trustedPrefix.size());
    const std::optional<QByteArray> global = decode(lines[3]);
    if (!global || global->size() != qsizetype(crypto_sign_BYTES)) {
        fail(why, QStringLiteral("firma globale non ben formata"));
        return std::nullopt;
    }
    s.globalSignature = *global;
    return s;
}

bool MinisignVerifier::check(const Signature& s, const QByteArray& hash, QString* why,
                             QByteArray* trustedComment) const
{
    const auto* key = reinterpret_cast<const unsigned char*>(m_publicKey.constData());
    // A different key id is refused before any signature is verified.
    if (s.keyId != m_keyId) {
        fail(why, QStringLiteral("firmato con un'altra chiave"));
        return false;
    }
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(s.signature.constData()),
                                    reinterpret_cast<const unsigned char*>(hash.constData()),
                                    quint64(hash.size()), key) != 0) {
        fail(why, QStringLiteral("la firma non corrisponde ai dati"));
        return false;
    }
    // The 64-byte signature followed by the trusted comment bytes, as the global signature was
    // made.
    const QByteArray global = s.signature + s.trustedComment;
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(s.globalSignature.constData()),
                                    reinterpret_cast<const unsigned char*>(global.constData()),
                                    quint64(global.size()), key) != 0) {
        fail(why, QStringLiteral("la firma globale non corrisponde al commento fidato"));
        return false;
    }
    // Handed out only after both signatures have verified.
    if (trustedComment)
        *trustedComment = s.trustedComment;
    return true;
}

bool MinisignVerifier::verifyData(const QByteArray& data, const QByteArray& signatureFile, QString* why,
                                  QByteArray* trustedComment) const
{
    const std::optional<Signature> s = parse(signatureFile, why);
    if (!s)
        return false;
    // An unkeyed BLAKE2b hash of 64 bytes, the size the signature line's "ED" form covers.
    QByteArray hash(HashBytes, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), size_t(hash.size()),
                       reinterpret_cast<const unsigned char*>(data.constData()), quint64(data.size()),
                       nullptr, 0);
    return check(*s, hash, why, trustedComment);
}

bool MinisignVerifier::verifyFile(const QString& path, const QByteArray& signatureFile, QString* why,
                                  QByteArray* trustedComment) const
{
    const std::optional<Signature> s = parse(signatureFile, why);
    if (!s)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(why, QStringLiteral("impossibile leggere il file"));
        return false;
    }
    // Hashed piece by piece: a large file is never held in memory.
    crypto_generichash_state state;
    // Same output size and no key, as in verifyData(), so both paths give the same hash for the
    // same bytes.
    crypto_generichash_init(&state, nullptr, 0, HashBytes);
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(ChunkBytes);
        // read() returns an empty array both at the end and on an error; error() tells them apart.
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError) {
            fail(why, QStringLiteral("impossibile leggere il file"));
            return false;
        }
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(chunk.constData()),
                                  quint64(chunk.size()));
    }
    QByteArray hash(HashBytes, '\0');
    crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(hash.data()), size_t(hash.size()));
    return check(*s, hash, why, trustedComment);
}
