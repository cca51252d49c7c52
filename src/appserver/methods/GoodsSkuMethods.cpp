// The goods screens' server methods: removing a goods' SKUs, and SKU texts unique across goods.
#include "MethodRegistry.h"

#include "data/DeltaApplier.h"
#include "data/GoodsSkus.h"
#include "data/ModuleRights.h"

#include "core/DataSet.h"
#include "core/Packet.h"

namespace appserver {

void registerGoodsSkuMethods(MethodRegistry &registry)
{
    // DeleteGoodsSKU(intCode, intGoodsNo): before the goods itself is deleted. 0 = removed (or none).
    registry.add(QStringLiteral("DeleteGoodsSKU"), [](CallContext &call) {
        const int goodsModule = moduleByCode(call, QStringLiteral("frmGoods")).ModuleNo;
        requireModuleWrite(call, goodsModule);
        requireModuleOperation(call, goodsModule, ModuleOperation::Delete);
        const qint64 goodsNo = call.int64(1);
        const QString hint = onAccountSet(call, [&](store::AccountSetStore &store) {
            if (goodsNo < 0)
                throw std::runtime_error(QStringLiteral("%1 is not a goods number").arg(goodsNo).toStdString());
            return GoodsSkus(*call.services.modules, store).deleteSkusOf(goodsNo, call.session()->employeeNo);
        });
        call.setResult(rpc::WireValue::int32(hint.isEmpty() ? 0 : interfaceHintNo(call.services.systemData, hint)));
    });
    // CheckEditedGoodsSKU(intCode, DataSetData, var strSKU, var strGoodsCode): true when another goods has
    // one of the SKU texts; the text and that goods' code go back.
    registry.add(QStringLiteral("CheckEditedGoodsSKU"), [](CallContext &call) {
        requireModuleRead(call, moduleByCode(call, QStringLiteral("frmGoodsSKU")).ModuleNo);
        QString error;
        core::DataSet skus;
        const QByteArray packet = core::unwrapPacket(call.param(1).toPacket(), &error);
        if (error.isEmpty())
            error = skus.loadPacket(packet);
        if (!error.isEmpty())
            throw CallError(rpc::errorclass::BadRequest, QStringLiteral("the SKU records cannot be read: %1").arg(error));
        const std::optional<SkuConflict> conflict = onAccountSet(call, [&](store::AccountSetStore &store) {
            return GoodsSkus(*call.services.modules, store).conflictOf(skus);
        });
        call.setVar(2, rpc::WireValue::string(conflict ? conflict->sku : QString()));
        call.setVar(3, rpc::WireValue::string(conflict ? conflict->goodsCode : QString()));
        call.setResult(rpc::WireValue::boolean(conflict.has_value()));
    });
}

} // namespace appserver
