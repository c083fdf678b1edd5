// A review image of the art as the application will show it: every preset composed and
// recoloured, every animation row, every layer item on the classic pet and every sticker's
// first frame. Sheets are read back from the written PNG files.
#pragma once

#include <QString>

namespace pomelet::artgen::ContactSheet {

bool render(const QString &resources, const QString &output, QString &error);

} // namespace pomelet::artgen::ContactSheet
