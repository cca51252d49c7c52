/*
 * Sets up each report test on the demo account set: the base setup runs, the administrator logs in
 * and the form environment is copied into env. post() writes a document the way the client does.
 * It fetches each of the module's two tables empty to get their fields, and saves the head (table
 * 1) before the lines (table 2). It then audits the document unless told not to, and goods()
 * builds the usual values of one line.
 */
#pragma once
// The fixture of the report window tests: the demo account set with the administrator logged in, and
// documents saved and audited through the client's calls, as the reports then find them.
#include "DemoAccountSetFixture.h"

#include "core/DataSet.h"
#include "forms/FormEnvironment.h"
#include "metadata/ModuleStores.h"
#include "server/ModuleData.h"
#include "server/RemoteCalls.h"

#include <QDateTime>
#include <gtest/gtest.h>

class PostedDocumentsFixture : public DemoAccountSetFixture {
protected:
    using Values = std::vector<std::pair<const char *, core::Value>>;

    void SetUp() override
    {
        DemoAccountSetFixture::SetUp();
        logIn(QStringLiteral("admin"));
        env = environment.formEnvironment();
    }

    // The code must name a module the store knows, since the number is read straight off the found
    // properties.
    int moduleNo(const char *code) const { return environment.modules()->GetModulePropertyByCode(QString::fromLatin1(code))->ModuleNo; }

    // Saves a document (head and lines) through ServerApplyUpdates and audits it.
    void post(const char *module, qint64 orderNo, const Values &head, const std::vector<Values> &lines, bool audit = true)
    {
        const int no = moduleNo(module);
        core::DataSet master, detail;
        // The condition 1=2 matches no row, so the fetch brings only the table's fields, ready for
        // an append.
        ASSERT_TRUE(server::GetModuleData(master, {.moduleNo = no, .tableNo = 1, .condition = QStringLiteral("1=2")}));
        master.append();
        // OrderNo and OrderDate are set before the head values, so a head pair naming either field
        // overrides them.
        master.fieldByName(QStringLiteral("OrderNo")).setValue(orderNo);
        master.fieldByName(QStringLiteral("OrderDate")).setValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        for (const auto &[name, value] : head)
            master.fieldByName(QString::fromLatin1(name)).setValue(value);
        master.post();
        // A failed ASSERT here returns from post only, not from the calling test.
        ASSERT_EQ(server::ServerApplyUpdates(master, no, 1), 0);
        ASSERT_TRUE(server::GetModuleData(detail, {.moduleNo = no, .tableNo = 2, .condition = QStringLiteral("1=2")}));
        // Lines are numbered from 1 in the order given: two lines get SerialNo 1 and 2, each under
        // the head's OrderNo.
        int serial = 0;
        for (const Values &line : lines) {
            detail.append();
            detail.fieldByName(QStringLiteral("OrderNo")).setValue(orderNo);
            detail.fieldByName(QStringLiteral("SerialNo")).setValue(qint64(++serial));
            for (const auto &[name, value] : line)
                detail.fieldByName(QString::fromLatin1(name)).setValue(value);
            detail.post();
        }
        ASSERT_EQ(server::ServerApplyUpdates(detail, no, 2), 0);
        int useModule = 0;
        QString key;
        // With audit false the document stays saved but unaudited; on a non-zero result the
        // returned key text is printed.
        if (audit)
            ASSERT_EQ(server::ServerAuditOrder(no, 1, QString::number(orderNo), true, useModule, key), 0) << key.toStdString();
    }

    // For example, goods(1, 1, 1, 10, 50) is goods 1 in colour 1 and size 1, with quantity 10 and
    // amount 50.
    static Values goods(qint64 g, qint64 c, qint64 s, double quantity, double amount)
    {
        return {{"GoodsNo", g}, {"ColorNo", c}, {"SizeNo", s}, {"Quantity", quantity}, {"Amount", amount}};
    }

    forms::FormEnvironment env;
};
