/*
 * Checks two parts of core. Resources::find returns the bytes of an embedded resource by type and
 * name, or nothing. Text1252 converts text to and from Windows-1252 bytes. The lookup rows cover
 * present, empty and missing entries, and names that try to reach another entry through path
 * parts. The encoding rows check round trips in both directions, check that unassigned bytes
 * survive a decode and encode, and check that text outside the code page is refused with an error
 * naming the field given to encode.
 */
#include "core/Error.h"
#include "core/Resources.h"
#include "core/Text1252.h"

#include <QTest>

// Embedded resources by type and name, and the Windows-1252 boundary every stored text crosses.
class TestResources : public QObject
{
    Q_OBJECT
private slots:
    void lookup_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::addRow("present") << "TESTTYPE"
                                 << "SAMPLE" << true;
        // An entry that exists but holds no bytes is reported as absent, not as an empty array.
        QTest::addRow("empty reads as missing") << "TESTTYPE"
                                                << "EMPTY" << false;
        QTest::addRow("missing name") << "TESTTYPE"
                                      << "NONE" << false;
        QTest::addRow("missing type") << "OTHER"
                                      << "SAMPLE" << false;
        // Slashes and ".." in the type or name must not resolve to another entry, here SAMPLE
        // under TESTTYPE.
        QTest::addRow("no path tricks") << "TESTTYPE/.."
                                        << "TESTTYPE/SAMPLE" << false;
        QTest::addRow("empty name") << "TESTTYPE"
                                    << "" << false;
    }

    void lookup()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(bool, found);
        const auto bytes = core::Resources::find(type, name);
        // has_value tells found from missing. The bytes are compared only for a found entry, and
        // the one present row expects this exact content.
        QCOMPARE(bytes.has_value(), found);
        if (found)
            QCOMPARE(*bytes, QByteArray("contenuto \xe0"));
    }

    void windows1252_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("accents") << "Località è più" << QByteArray("Localit\xe0 \xe8 pi\xf9");
        QTest::addRow("euro and quotes") << "€ “x” – …" << QByteArray("\x80 \x93x\x94 \x96 \x85");
        QTest::addRow("empty") << "" << QByteArray();
    }

    void windows1252()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        // Each row is checked both ways: the text encodes to the bytes and the bytes decode to the
        // text. The second argument of encode is the field name used in any error.
        QCOMPARE(core::Text1252::encode(text, "prova"), bytes);
        QCOMPARE(core::Text1252::decode(bytes), text);
    }

    void unassignedBytesSurviveARoundTrip()
    {
        // The length is given explicitly so the array holds exactly these five bytes. Whatever
        // decode maps them to, encode must turn back into the same bytes.
        const QByteArray bytes("\x81\x8d\x8f\x90\x9d", 5);
        QCOMPARE(core::Text1252::encode(core::Text1252::decode(bytes), "prova"), bytes);
    }

    void textItCannotHoldIsRefusedNamingTheField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("polish") << "Łódź";
        QTest::addRow("greek") << "αβγ";
        QTest::addRow("emoji") << "ok 😀";
    }

    void textItCannotHoldIsRefusedNamingTheField()
    {
        QFETCH(QString, text);
        // canEncode must agree with encode: it answers false here, and encode must then throw.
        QVERIFY(!core::Text1252::canEncode(text));
        try {
            core::Text1252::encode(text, "Ragione Sociale");
            QFAIL("must be refused");
        } catch (const core::Error& e) {
            // The field name must appear inside double quotes in the message.
            QVERIFY2(e.message().contains("\"Ragione Sociale\""), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestResources)
#include "TestResources.moc"
