#pragma once

#include <QByteArray>
#include <QString>
#include <sodium.h>

// A key pair made for one test, and signatures written in the minisign format with it, so that the tests
// need nothing but libsodium.
class MinisignSigner
{
public:
    MinisignSigner()
    {
        if (sodium_init() < 0)
            qFatal("libsodium");
        m_public.resize(crypto_sign_PUBLICKEYBYTES);
        m_secret.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(bytes(m_public), bytes(m_secret));
        m_keyId.resize(8);
        randombytes_buf(m_keyId.data(), size_t(m_keyId.size()));
    }

    QByteArray keyId() const { return m_keyId; }
    void setKeyId(const QByteArray& id) { m_keyId = id; }

    // The public key line, as a settings value holds it.
    QString publicKeyLine() const { return QString::fromLatin1(("Ed" + m_keyId + m_public).toBase64()); }

    // A whole signature file for `data`: "ED" signs its BLAKE2b-512 hash, "Ed" the data itself.
    QByteArray sign(const QByteArray& data, const QByteArray& algorithm = "ED",
                    const QByteArray& trustedComment = "timestamp:1700000000\tfile:setup") const
    {
        QByteArray message = data;
        if (algorithm == "ED") {
            message.resize(64);
            crypto_generichash(bytes(message), 64, reinterpret_cast<const unsigned char*>(data.constData()),
                               quint64(data.size()), nullptr, 0);
        }
        const QByteArray signature = detached(message);
        const QByteArray global = detached(signature + trustedComment);
        return "untrusted comment: signature from a test key\n" +
               (algorithm + m_keyId + signature).toBase64() + "\ntrusted comment: " + trustedComment + "\n" +
               global.toBase64() + "\n";
    }

private:
    static unsigned char* bytes(QByteArray& a) { return reinterpret_cast<unsigned char*>(a.data()); }

    QByteArray detached(const QByteArray& message) const
    {
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(
            bytes(signature), nullptr, reinterpret_cast<const unsigned char*>(message.constData()),
            quint64(message.size()), reinterpret_cast<const unsigned char*>(m_secret.constData()));
        return signature;
    }

    QByteArray m_public;
    QByteArray m_secret;
    QByteArray m_keyId;
};
