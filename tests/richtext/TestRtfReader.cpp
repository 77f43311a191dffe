/*
 * Tests the tokenizer and the document loader on raw bytes. Tokens must tile the input with no gap
 * or overlap, and a loaded document must write back exactly the bytes it was read from. Broken
 * input must give a status and an offset, leave the document empty, and make RtfDocument::fromRtf
 * throw core::Error with the same offset. Inputs built to blow up time or memory must still load,
 * and prefixes of the shipped template cut every 997 bytes must each fail with an offset inside
 * the prefix.
 */
#include "richtext/RtfContent.h"
#include "richtext/RtfDocument.h"
#include "richtext/RtfTokenizer.h"

#include <QFile>
#include <QTest>

using namespace richtext;

namespace {

template <size_t N> QByteArray bytes(const char (&literal)[N])
{
    // A QByteArray built from a bare char* would stop at the first NUL; taking N - 1 bytes keeps
    // the embedded ones and drops only the literal's terminator.
    return QByteArray(literal, N - 1); // NUL bytes included
}

} // namespace

class TestRtfReader : public QObject
{
    Q_OBJECT

private:
    static QByteArray templateBytes()
    {
        QFile file(QStringLiteral(TUTELIO_SOURCE_DIR "/resources/dps/dps_template.rtf"));
        // A missing template aborts the run: an empty file would load as EmptyInput, and the
        // truncation loop would not run at all and pass without testing anything.
        if (!file.open(QIODevice::ReadOnly))
            qFatal("template missing");
        return file.readAll();
    }

private slots:
    void tokensCoverInput_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QStringList>("expected"); // type letter and bytes of each token

        // The space after -24 belongs to the word's token as its delimiter.
        QTest::addRow("word with delimiter and parameter")
            << QByteArray("{\\fs-24 a}") << QStringList{"{:{", "W:\\fs-24 ", "T:a", "}:}"};
        QTest::addRow("symbols, hex escape, unicode")
            << QByteArray("{\\'e0\\~\\u8364?}")
            << QStringList{"{:{", "S:\\'e0", "S:\\~", "W:\\u8364", "T:?", "}:}"};
        // \bin3 takes the three bytes after its space, '{', '}' and '\', as payload, so they open,
        // close and escape nothing; the 'x' after them is text.
        QTest::addRow("binary payload holds braces")
            << QByteArray("{\\bin3 {}\\x}") << QStringList{"{:{", "B:\\bin3 {}\\", "T:x", "}:}"};
        QTest::addRow("line breaks apart from text")
            << QByteArray("{a\r\nb}") << QStringList{"{:{", "T:a", "I:\r\n", "T:b", "}:}"};
        QTest::addRow("destination marker") << QByteArray("{\\*\\bkmkstart x}")
                                            << QStringList{"{:{", "S:\\*", "W:\\bkmkstart ", "T:x", "}:}"};
    }

    void tokensCoverInput()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QStringList, expected);
        std::vector<RtfToken> tokens;
        QVERIFY(RtfTokenizer::tokenize(rtf, tokens).ok());
        QStringList got;
        qsizetype covered = 0;
        for (const RtfToken& token : tokens) {
            // The token type indexes this string, so its letters must follow the order of the
            // type's enumerators.
            static const char letters[] = "{}WSTIBE";
            // Each token must start where the last ended; with the final check against rtf.size(),
            // this proves every byte is covered exactly once.
            QCOMPARE(token.offset, covered);
            covered += token.length;
            got << QString::fromLatin1(QByteArray(1, letters[int(token.type)]) + ':' +
                                       token.bytes.toByteArray());
        }
        QCOMPARE(covered, rtf.size());
        QCOMPARE(got, expected);
    }

    void roundTripIsByteExact_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addRow("shipped template") << templateBytes();
        QTest::addRow("leading CRLF and trailing bytes") << bytes("\r\n{\\rtf1 a}\r\n\0x");
        QTest::addRow("odd spacing kept") << QByteArray("{\\rtf1\\ansi  {\\b  bold }\\par\n\n}");
        // \bin4 takes the four bytes 0x01, '}', '{' and NUL, so what look like a close and an open
        // are data, and the '}' after them closes \pict.
        QTest::addRow("binary and unknown destinations")
            << bytes("{\\rtf1{\\*\\foo \\bar1 x}{\\pict\\bin4 \x01}{\x00}\\par}");
        QTest::addRow("fields and bookmarks") << QByteArray(
            "{\\rtf1{\\field{\\*\\fldinst MERGEFIELD a}{\\fldrslt a}}{\\*\\bkmkstart b}{\\*\\bkmkend b}}");
    }

    void roundTripIsByteExact()
    {
        QFETCH(QByteArray, rtf);
        RtfDocument document;
        const RtfParseResult result = document.load(rtf);
        QVERIFY2(result.ok(), qPrintable(result.message()));
        QCOMPARE(document.toRtf(), rtf);
    }

    // Files users edit may be broken or hostile: each must give its status and the offset of the problem.
    void malformedInputIsReported_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<int>("status");
        QTest::addColumn<qsizetype>("offset");

        const auto add = [](const char* name, const QByteArray& rtf, RtfStatus status, qsizetype offset) {
            QTest::addRow("%s", name) << rtf << int(status) << offset;
        };
        add("empty", "", RtfStatus::EmptyInput, 0);
        add("plain text", "hello", RtfStatus::NotRtf, 0);
        add("group without rtf", "{\\ansi x}", RtfStatus::NotRtf, 0);
        // This input is 13 bytes and one brace short, so the error sits at 13, its end.
        add("truncated group", "{\\rtf1 {\\b x}", RtfStatus::UnexpectedEnd, 13);
        add("truncated escape", "{\\rtf1 \\", RtfStatus::UnexpectedEnd, 8);
        add("truncated hex", "{\\rtf1 \\'e", RtfStatus::UnexpectedEnd, 10);
        // 7 is the backslash of \'zz, just after "{\rtf1 ".
        add("bad hex", "{\\rtf1 \\'zz}", RtfStatus::InvalidHexEscape, 7);
        add("stray close", "{\\rtf1 }}", RtfStatus::Ok, -1); // after the document: kept as trailing bytes
        // 33 letters are refused and 32 in the next row accepted, so the limit is exactly 32.
        add("word of 33 letters", "{\\rtf1 \\" + QByteArray(33, 'a') + "}", RtfStatus::ControlWordTooLong, 7);
        add("word of 32 letters", "{\\rtf1 \\" + QByteArray(32, 'a') + "}", RtfStatus::Ok, -1);
        add("parameter of 11 digits", "{\\rtf1 \\fs12345678901}", RtfStatus::ParameterOutOfRange, 7);
        // 2147483648 is one past the largest qint32; -2147483648 in the next row fits and is
        // accepted.
        add("parameter above 2^31-1", "{\\rtf1 \\fs2147483648}", RtfStatus::ParameterOutOfRange, 7);
        add("parameter -2^31", "{\\rtf1 \\fs-2147483648}", RtfStatus::Ok, -1);
        add("bin longer than input", "{\\rtf1 \\bin100 ab}", RtfStatus::InvalidBinaryLength, 7);
        add("bin negative", "{\\rtf1 \\bin-1 ab}", RtfStatus::InvalidBinaryLength, 7);
        // \bin1 takes the '}' as its one byte, so the group never closes and the input ends at 14.
        add("bin swallows the close", "{\\rtf1 \\bin1 }", RtfStatus::UnexpectedEnd, 14);
        // kMaxDepth braces inside the outer group make kMaxDepth + 1 levels; the error is at the
        // last one, 7 + kMaxDepth - 1.
        add("nesting too deep", "{\\rtf1 " + QByteArray(RtfTokenizer::kMaxDepth, '{'),
            RtfStatus::NestingTooDeep, 7 + RtfTokenizer::kMaxDepth - 1);
        // The outer group and kMaxDepth - 1 more reach exactly kMaxDepth levels, closed by as many
        // braces, and load.
        add("nesting at the limit",
            "{\\rtf1 " + QByteArray(RtfTokenizer::kMaxDepth - 1, '{') +
                QByteArray(RtfTokenizer::kMaxDepth, '}'),
            RtfStatus::Ok, -1);
    }

    void malformedInputIsReported()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(int, status);
        QFETCH(qsizetype, offset);
        RtfDocument document;
        const RtfParseResult result = document.load(rtf);
        QCOMPARE(int(result.status), status);
        QCOMPARE(result.offset, offset);
        // A success must also round-trip; an error must leave nothing loaded and be reported
        // twice, in the result and by the throwing fromRtf, at one offset.
        if (result.ok()) {
            QCOMPARE(document.toRtf(), rtf);
        } else {
            QVERIFY(document.isEmpty());
            // The empty input's message need not name its offset 0.
            if (result.status != RtfStatus::EmptyInput)
                QVERIFY(result.message().contains(QString::number(offset)));
            try {
                RtfDocument::fromRtf(rtf);
                QFAIL("no error thrown");
            } catch (const core::Error& error) {
                QCOMPARE(error.offset(), offset);
            }
        }
    }

    // Valid but built to make a careless reader quadratic in time or memory; each must read in linear time.
    void pathologicalDocumentsStayLinear()
    {
        const int depth = 200;
        QByteArray fields = "{\\rtf1 ";
        for (int i = 0; i < depth; ++i)
            fields += "{\\field{\\*\\fldinst MERGEFIELD f}{\\fldrslt ";
        // 8 << 20 is 8 MiB of text at the innermost level, inside 200 fields whose results each
        // hold everything nested in them.
        fields += QByteArray(8 << 20, 'x');
        for (int i = 0; i < depth; ++i)
            fields += "}}";
        fields += '}';
        RtfDocument nested = RtfDocument::fromRtf(fields);
        const QList<RtfMergeField> found = nested.mergeFields();
        QCOMPARE(found.size(), depth);
        // The last field's result stops at kMaxResultLength rather than holding the 8 MiB.
        QCOMPARE(found.back().result().size(), RtfContent::kMaxResultLength);

        // 100000 starts named a, then as many ends; pairing each start by scanning for its end
        // would take on the order of 10^10 steps.
        const int marks = 100000;
        QByteArray bookmarks = "{\\rtf1 ";
        for (int i = 0; i < marks; ++i)
            bookmarks += "{\\*\\bkmkstart a}";
        for (int i = 0; i < marks; ++i)
            bookmarks += "{\\*\\bkmkend a}";
        bookmarks += "\\par}";
        const QList<RtfBookmark> all = RtfDocument::fromRtf(bookmarks).bookmarks();
        QCOMPARE(all.size(), marks);
        QVERIFY(all.back().isClosed());
        QVERIFY(all.front().isEmpty());
    }

    // Every prefix of a real document is either a document or an error, never a crash.
    void everyTruncationOfTheTemplateFails()
    {
        const QByteArray full = templateBytes();
        // Steps of 997 bytes; size 0 is included and must give EmptyInput.
        for (qsizetype size = 0; size < full.size(); size += 997) {
            RtfDocument document;
            const RtfParseResult result = document.load(full.first(size));
            QVERIFY2(!result.ok(), qPrintable(QString::number(size)));
            // The offset of the fault must lie inside the prefix or at its end.
            QVERIFY(result.offset >= 0 && result.offset <= size);
        }
    }
};

QTEST_GUILESS_MAIN(TestRtfReader)
#include "TestRtfReader.moc"
