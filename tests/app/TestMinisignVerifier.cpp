/*
 * Tests MinisignVerifier against signatures made by the test helper MinisignSigner and, where it
 * is installed, by the minisign tool. Each verify row signs a small script, applies the change its
 * "change" column names, then checks that verifyData and verifyFile give the same verdict and the
 * same Italian reason. A row expects acceptance exactly when its reason is empty. Other tests
 * cover hashing a file larger than one read piece and parsing public key lines into a verifier and
 * its key id.
 */
#include "app/MinisignVerifier.h"
#include "support/MinisignSigner.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Flips one bit of the base64 line `line` (0-based) of a signature file, keeping it valid base64.
QByteArray tamperLine(const QByteArray& signatureFile, int line, int byte)
{
    QList<QByteArray> lines = signatureFile.split('\n');
    QByteArray raw = QByteArray::fromBase64(lines[line]);
    // XOR with 0x01 flips the lowest bit of one decoded byte; re-encoding keeps the line valid
    // base64, so the verifier gets past decoding and fails at the check under test.
    raw[byte] = char(raw[byte] ^ 0x01);
    lines[line] = raw.toBase64();
    return lines.join('\n');
}

} // namespace

class TestMinisignVerifier : public QObject
{
    Q_OBJECT
private slots:
    void verify_data()
    {
        QTest::addColumn<QByteArray>("algorithm");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("why"); // empty when accepted
        const QString mismatch = QStringLiteral("la firma non corrisponde ai dati");
        // "ED" is the prehashed form the verifier accepts; only the last two rows sign with other
        // algorithm bytes ("Ed" and "Xx").
        const QByteArray ED = "ED";
        QTest::addRow("valid") << ED << QString() << QString();
        QTest::addRow("data changed") << ED << "data" << mismatch;
        QTest::addRow("signature changed") << ED << "signature" << mismatch;
        QTest::addRow("trusted comment changed") << ED << "comment"
                                                 << "la firma globale non corrisponde al commento fidato";
        QTest::addRow("global signature changed") << ED << "global"
                                                  << "la firma globale non corrisponde al commento fidato";
        // The other key carries the same id, so this fails at the signature check, not at the id
        // check.
        QTest::addRow("another key") << ED << "otherKey" << mismatch;
        QTest::addRow("another key id") << ED << "otherKeyId"
                                        << "firmato con un'altra chiave";
        // Byte 3 of the decoded signature line falls in the key id after the two algorithm bytes,
        // while byte 20 in the "signature" row falls in the signature itself.
        QTest::addRow("key id rewritten in the signature") << ED << "sigKeyId"
                                                           << "firmato con un'altra chiave";
        QTest::addRow("truncated") << ED << "truncated"
                                   << "file della firma non ben formato";
        QTest::addRow("empty") << ED << "empty"
                               << "file della firma non ben formato";
        // The legacy form signs the data itself; only the prehashed form is ours.
        QTest::addRow("legacy Ed form")
            << QByteArray("Ed") << QString()
            << "firma nella vecchia forma \"Ed\", che non firma l'hash BLAKE2b dei dati: rifiutata";
        QTest::addRow("unknown algorithm")
            << QByteArray("Xx") << QString() << "algoritmo di firma sconosciuto";
    }
    void verify()
    {
        QFETCH(QByteArray, algorithm);
        QFETCH(QString, change);
        QFETCH(QString, why);
        const bool accepted = why.isEmpty();

        MinisignSigner signer;
        QByteArray data = "#!/bin/sh\necho installed\n";
        QByteArray signature = signer.sign(data, algorithm);
        const QString keyLine = signer.publicKeyLine();
        const QByteArray trustedId = signer.keyId();

        // "comment" changes only the trusted comment, which only the global signature covers, so
        // the reason differs from the data mismatch; "truncated" keeps the lines before the
        // trusted comment.
        if (change == "data")
            data.append(' ');
        else if (change == "signature")
            signature = tamperLine(signature, 1, 20);
        else if (change == "global")
            signature = tamperLine(signature, 3, 5);
        else if (change == "comment")
            signature.replace("timestamp:1700000000", "timestamp:1700000001");
        else if (change == "otherKey") {
            MinisignSigner other;
            // Copying the id lets the signature pass the id comparison, so only the key itself
            // differs.
            other.setKeyId(signer.keyId());
            signature = other.sign(data, algorithm);
        } else if (change == "otherKeyId") {
            // The right key, announced under another id.
            QByteArray id = signer.keyId();
            // The key stays the same; only the id written into the signature no longer matches the
            // trusted one.
            id[0] = char(id[0] ^ 0x01);
            signer.setKeyId(id);
            signature = signer.sign(data, algorithm);
        } else if (change == "sigKeyId")
            signature = tamperLine(signature, 1, 3);
        else if (change == "truncated")
            signature = signature.left(signature.indexOf("trusted comment"));
        else if (change == "empty")
            signature.clear();

        const std::optional<MinisignVerifier> verifier = MinisignVerifier::fromPublicKey(keyLine);
        QVERIFY(verifier);
        QCOMPARE(verifier->keyId(), trustedId);
        QString reason;
        // The "unset" sentinel shows the comment is left untouched when verification fails.
        QByteArray comment = "unset";
        QCOMPARE(verifier->verifyData(data, signature, &reason, &comment), accepted);
        QCOMPARE(reason, why);
        // The trusted comment is handed out only when the global signature vouches for it.
        QCOMPARE(comment, accepted ? QByteArray("timestamp:1700000000\tfile:setup") : QByteArray("unset"));

        // A file on disk reads the same way.
        QTemporaryDir dir;
        QFile file(dir.filePath("setup.sh"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();
        reason.clear();
        QCOMPARE(verifier->verifyFile(file.fileName(), signature, &reason), accepted);
        QCOMPARE(reason, why);
    }

    // A file larger than one read piece is hashed piece by piece and still verifies.
    void largeFile()
    {
        MinisignSigner signer;
        // 3 MiB plus 17 bytes leaves a partial last piece; the i / 1000 term keeps pieces from
        // repeating the same byte pattern.
        QByteArray data(3 * 1024 * 1024 + 17, '\0');
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = char(i * 7 + i / 1000);
        const QByteArray signature = signer.sign(data);
        QTemporaryDir dir;
        QFile file(dir.filePath("big.bin"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();
        const auto verifier = MinisignVerifier::fromPublicKey(signer.publicKeyLine());
        QVERIFY(verifier);
        QVERIFY(verifier->verifyFile(file.fileName(), signature));
        // Appending a single byte after a successful check shows the tail past the last full piece
        // is hashed too.
        QVERIFY(file.open(QIODevice::Append));
        file.write("x");
        file.close();
        QVERIFY(!verifier->verifyFile(file.fileName(), signature));
    }

    // Signatures made the way the release manager makes them, with Debian's minisign: the prehashed form
    // with our trusted comment is accepted and hands the comment out; the tool's legacy form is refused.
    void minisignTool_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("prehashed, the tool's default") << QStringList() << true;
        QTest::addRow("legacy form") << QStringList{QStringLiteral("-l")} << false;
    }
    void minisignTool()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, accepted);
        if (QStandardPaths::findExecutable(QStringLiteral("minisign")).isEmpty())
            QSKIP("minisign is not installed");
        QTemporaryDir dir;
        const QString pub = dir.filePath("key.pub");
        const QString sec = dir.filePath("key.sec");
        const QString data = dir.filePath("setup.deb");
        QFile file(data);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100000, 'x') + "fine");
        file.close();
        // Returns the exit code, or -1 if the process did not finish or crashed; standard output
        // is discarded so it does not clutter the test log.
        const auto minisign = [](const QStringList& arguments) {
            QProcess process;
            process.setStandardOutputFile(QProcess::nullDevice());
            process.start(QStringLiteral("minisign"), arguments);
            return process.waitForFinished() && process.exitStatus() == QProcess::NormalExit
                       ? process.exitCode()
                       : -1;
        };
        // -G makes a key pair and -W leaves the secret key without a password, so no prompt blocks
        // the test.
        QCOMPARE(minisign({"-G", "-W", "-p", pub, "-s", sec}), 0);
        const QByteArray comment = "tutelio-update version=1.2.3.0 file=setup.deb";
        // -t sets the trusted comment the verifier must hand back; the row's options append -l for
        // the legacy form.
        QCOMPARE(
            minisign(QStringList{"-S", "-s", sec, "-m", data, "-t", QString::fromLatin1(comment)} + options),
            0);

        QFile keyFile(pub);
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        // The tool's public key file has an untrusted comment on its first line and the key on its
        // second.
        const QList<QByteArray> keyLines = keyFile.readAll().split('\n');
        QVERIFY(keyLines.size() > 1);
        const auto verifier = MinisignVerifier::fromPublicKey(QString::fromLatin1(keyLines[1]));
        QVERIFY(verifier);
        // The tool writes the signature beside the data, with ".minisig" appended to its name.
        QFile signature(data + ".minisig");
        QVERIFY(signature.open(QIODevice::ReadOnly));
        QString why;
        QByteArray trusted;
        QCOMPARE(verifier->verifyFile(data, signature.readAll(), &why, &trusted), accepted);
        QCOMPARE(trusted, accepted ? comment : QByteArray());
        // The legacy refusal is recognised by its quoted "Ed", not by the full sentence.
        QCOMPARE(why.contains(QLatin1String("\"Ed\"")), !accepted);
    }

    void publicKey_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("valid");
        // This line decodes to the key id checked in publicKey for every valid row.
        QTest::addRow("shipped key") << "RWR7HndHvi7j2yjnL6na/k9O9Nfep24+6d57aqBRExgfcRzNdLDB2TwI" << true;
        QTest::addRow("empty") << "" << false;
        QTest::addRow("not base64") << "RWR7HndHvi7j2yjnL6na/k9O9Nfep24+6d57aqBRExgfcRzNdLDB2Tw!" << false;
        // Cut short so the decoded key has fewer bytes than a key line needs.
        QTest::addRow("too short") << "RWR7HndHvi7j2yjnL6na/k9O9Nfep24+6d57aqBRExgfcRzNdLDB" << false;
        // Two algorithm bytes plus 40 more give the 42 bytes of a key line (2 + 8-byte id +
        // 32-byte key), so only the algorithm is wrong.
        QTest::addRow("wrong algorithm")
            << QString::fromLatin1(QByteArray("XX" + QByteArray(40, 'a')).toBase64()) << false;
    }
    void publicKey()
    {
        QFETCH(QString, line);
        QFETCH(bool, valid);
        const auto verifier = MinisignVerifier::fromPublicKey(line);
        QCOMPARE(bool(verifier), valid);
        if (valid)
            QCOMPARE(verifier->keyId(), QByteArray::fromHex("7b1e7747be2ee3db"));
    }
};

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestMinisignVerifier)
#include "TestMinisignVerifier.moc"
