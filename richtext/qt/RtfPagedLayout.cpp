#include "RtfPagedLayout.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace richtext {

struct RtfPagedLayout::Private
{
    RtfRendering r;
};

RtfPagedLayout::RtfPagedLayout(RtfRendering rendering) : d(std::make_unique<Private>(std::move(rendering))) {}
RtfPagedLayout::~RtfPagedLayout() = default;
QTextDocument* RtfPagedLayout::body() const
{
    return d->r.body.get();
}
QTextDocument* RtfPagedLayout::header() const
{
    return d->r.header.get();
}
QTextDocument* RtfPagedLayout::footer() const
{
    return d->r.footer.get();
}
const RtfPageSetup& RtfPagedLayout::pageSetup() const
{
    return d->r.page;
}
int RtfPagedLayout::pageCount() const
{
    return 1;
}
QSizeF RtfPagedLayout::pageSize() const
{
    return d->r.page.paperSize();
}
void RtfPagedLayout::paintPage(QPainter&, int, qreal) const {}
void RtfPagedLayout::print(QPagedPaintDevice&) const {}
void RtfPagedLayout::relayout() {}

} // namespace richtext
