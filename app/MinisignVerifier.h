#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Checks detached signatures in the minisign format against one trusted Ed25519 public key.
//
// Public key line: base64 of "Ed" + 8-byte key id + 32-byte key.
// Signature file: an untrusted comment line, a line with base64 of the algorithm ("ED": the BLAKE2b-512 hash
// of the data is signed) + 8-byte key id + 64-byte signature, a "trusted comment: " line, and a line with
// base64 of the global signature over (signature || trusted comment).
// A signature is accepted only in the prehashed form "ED", when its key id is the trusted key's and both
// signatures verify. The legacy form "Ed" (the data itself signed) is refused: every signature we publish
// is prehashed, and accepting a second form only widens what a forger may try.
class MinisignVerifier
{
public:
    // Empty when the line is not a well-formed public key (or the crypto library cannot start).
    static std::optional<MinisignVerifier> fromPublicKey(const QString& keyLine);

    // True when `signatureFile` is a valid signature of the file at `path`. The reason for a refusal, in
    // Italian words for a log, goes to `why` when it is given; the trusted comment of an accepted signature
    // (the text after "trusted comment: ", covered by the global signature) goes to `trustedComment`.
    bool verifyFile(const QString& path, const QByteArray& signatureFile, QString* why = nullptr,
                    QByteArray* trustedComment = nullptr) const;
    bool verifyData(const QByteArray& data, const QByteArray& signatureFile, QString* why = nullptr,
                    QByteArray* trustedComment = nullptr) const;

    QByteArray keyId() const { return m_keyId; }

private:
    struct Signature;
    static std::optional<Signature> parse(const QByteArray& signatureFile, QString* why);
    // `hash`: the BLAKE2b-512 hash of the signed data.
    bool check(const Signature& signature, const QByteArray& hash, QString* why,
               QByteArray* trustedComment) const;

    QByteArray m_keyId;     // 8 bytes
    QByteArray m_publicKey; // 32 bytes
};
