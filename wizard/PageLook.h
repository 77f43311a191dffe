#pragma once

#include <QColor>

// The colours that the data pages give single editors' text.
namespace PageLook {

inline const QColor kMaroon{128, 0, 0};
inline const QColor kPurple{128, 0, 128};
// A dark grey: the mid grey of 128 reads as the style's disabled text on an editable field.
inline const QColor kGrey{80, 80, 80};
// The narrow editors (post code, province) and the short ones (year, date, inventory code).
inline constexpr int kNarrow = 65;
inline constexpr int kShort = 121;

} // namespace PageLook
