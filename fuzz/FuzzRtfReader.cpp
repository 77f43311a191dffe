// Reads arbitrary bytes as RTF. A malformed input must give an error with an offset inside the input; a
// readable one must write back byte for byte, and the operations of the composition must leave a document
// that reads again.
#include "richtext/RtfDocument.h"

#include <cstdint>
#include <cstdlib>

using namespace richtext;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Inputs beyond this only repeat what smaller ones exercise, at a cost that grows with every run; the
// whole template is covered by its small seeds and by the tests.
constexpr size_t kMaxInput = 32 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    RtfDocument document;
    const RtfParseResult result = document.load(input);
    if (!result) {
        check(document.isEmpty());
        check(result.offset >= 0 && result.offset <= input.size());
        return 0;
    }
    check(document.toRtf() == input);

    document.plainText();
    document.tables();
    for (const RtfMergeField& field : document.mergeFields()) {
        if (document.contains(field))
            document.setMergeFieldResult(field, QStringLiteral("Società {x}\\\nriga"));
    }
    const QList<RtfBookmark> bookmarks = document.bookmarks();
    if (!bookmarks.isEmpty()) {
        document.insertBulletedParagraphs(bookmarks.front().name(),
                                          {QStringLiteral("uno"), QStringLiteral("due")});
        RtfNewTable newTable;
        newTable.name = QStringLiteral("Tabella");
        newTable.columns = 2;
        RtfNewTable::Cell cell;
        cell.text = QStringLiteral("a\nb");
        cell.shading = RtfColor{250, 249, 225};
        newTable.rows = {{cell, cell}, {cell}};
        try {
            document.insertTableAfterBookmark(bookmarks.back().name(), newTable);
        } catch (const core::Error&) {
            // a bookmark inside a table refuses a table: not a fault
        }
    }
    RtfDocument again;
    check(again.load(document.toRtf()).ok());
    return 0;
}
