#pragma once

#include <QColor>

// The colours that the data pages give single editors' text.
namespace PageLook {

inline const QColor kMaroon{128, 0, 0};
inline const QColor kPurple{128, 0, 128};
inline const QColor kGrey{128, 128, 128};
// The narrow editors (post code, province) and the short ones (year, date, inventory code).
inline constexpr int kNarrow = 65;
inline constexpr int kShort = 121;

} // namespace PageLook
