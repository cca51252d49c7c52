/*
 * Loads a three-row hint table, or two rows without the network-error hint, into the process-wide
 * hint table on construction and unloads it on destruction, so each test holding one sees the same
 * numbers and codes. The three constants are the row numbers tests compare against.
 */
#pragma once
// A small "InterfaceHint" table loaded into the process-wide hint table for the length of a test.
#include "server/InterfaceHints.h"

#include "core/DataSet.h"

#include <gtest/gtest.h>

namespace servertest {

inline constexpr int NetworkErrorHint = 1;
inline constexpr int SaveUsedHint = 7;
inline constexpr int NoInventoryHint = 12;

class HintTableLoaded {
public:
    explicit HintTableLoaded(bool withNetworkError = true)
    {
        rows.addField("HintNo", core::FieldKind::Integer);
        rows.addField("HintCode", core::FieldKind::String, 60);
        rows.addField("HintName", core::FieldKind::WideString, 200);
        rows.createDataSet();
        if (withNetworkError)
            rows.appendRowUnlogged({NetworkErrorHint, "NetworkConnectionError", "网络连接错误。"});
        rows.appendRowUnlogged({SaveUsedHint, "SaveHint_UseByAnotherRecord", "已被其它记录使用。"});
        rows.appendRowUnlogged({NoInventoryHint, "NoEnoughInventory", "库存不足。"});
        // The last text is the name put in brackets in the text for an unknown number, as
        // InterfaceHintsTest expects.
        const QString error = server::LoadInterfaceHints({&rows, "HintNo", "HintCode", "HintName", 42, "界面提示"});
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    ~HintTableLoaded() { server::UnloadInterfaceHints(); }

    // Public so a test can load the same rows again under other column names.
    core::DataSet rows;
};

} // namespace servertest
