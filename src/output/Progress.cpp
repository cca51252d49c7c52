/*
 * Supplies the translated cancel text that output work returns and callers compare against.
 */
#include "output/Progress.h"

#include "metadata/Language.h"

namespace output {

QString CancelledText() { return metadata::Translate(QStringLiteral("操作已取消。")); }

} // namespace output
