/*
 * Turns a server refusal into the message text the user sees. A hint of zero or below gives empty
 * text. Stock and production-date hints add the named lines after a blank line. Unique-code hints
 * add the caption and the code. Any other hint gives the server's description of the module using
 * the key.
 */
#include "orders/OrderRefusals.h"

#include "server/InterfaceHints.h"

namespace orders {
namespace {

const QString LineBreak = QStringLiteral("\r\n");

// Resolves each hint name to its number at every call, then compares.
bool IsHint(int hint, std::initializer_list<const char *> codes)
{
    for (const char *code : codes) {
        if (hint == server::HintNumber(QString::fromLatin1(code)))
            return true;
    }
    return false;
}

} // namespace

QString RefusalText(const ServerRefusal &refusal, const QString &uniqueCodeCaption)
{
    if (refusal.hint <= 0)
        return {};
    const QString text = server::HintText(refusal.hint);
    if (IsHint(refusal.hint, {"NoEnoughInventory", "GoodsWithoutProductionDate"}))
        return refusal.keyFieldValue.isEmpty() ? text : text + LineBreak + LineBreak + refusal.keyFieldValue;
    if (IsHint(refusal.hint, {"UniqueCodeUsedByAnotherOrder", "UniqueCodeAlreadyInWarehouseSoCanNotTakeInto",
                              "UniqueCodeNotInWarehouseSoCanNotTakeOut"}))
        return text + LineBreak + uniqueCodeCaption + QStringLiteral(": ") + refusal.keyFieldValue;
    return server::DescribeUsage(refusal.hint, refusal.useModuleNo, refusal.keyFieldValue);
}

} // namespace orders
