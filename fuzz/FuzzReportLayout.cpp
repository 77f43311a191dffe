// Reads arbitrary bytes as a report layout. Every input either gives a layout whose page leaves room for the
// text, or is refused with core::Error; nothing else may happen (no crash, no other exception, no hang).
#include "core/Error.h"
#include "report/ReportLayout.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const report::ReportLayout layout = report::ReportLayout::parse(input, QStringLiteral("fuzz.frf"));
        if (layout.band.dataSource.isEmpty() || layout.marginLeft + layout.marginRight >= layout.paperWidth ||
            layout.marginTop + layout.marginBottom >= layout.paperHeight)
            std::abort();
        for (const report::ReportLayout::Object& object : layout.band.objects)
            if (object.kind == report::ReportLayout::Object::Table && object.columns.isEmpty())
                std::abort();
    } catch (const core::Error& e) {
        if (!e.message().contains(QLatin1String("fuzz.frf")))
            std::abort();
    }
    return 0;
}
