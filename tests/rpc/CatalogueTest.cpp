/*
 * Checks the RPC method catalogue. methodCatalogue() lists each method once, with the server
 * class's 64 methods first and the two extension methods after them. findMethod resolves every
 * name to that same entry, and each MethodSpec carries parameter kinds, var flags, a result kind,
 * a code index and command text.
 */
#include "rpc/MethodCatalogue.h"

#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

using namespace rpc;

TEST(MethodCatalogue, HoldsEveryMethodOnceInDeclarationOrder)
{
    const auto &all = methodCatalogue();
    EXPECT_EQ(all.front().name, QStringLiteral("DSServerModuleCreate"));
    // The server class's methods first, then our own.
    const auto firstOwn = std::find_if(all.begin(), all.end(), [](const MethodSpec &m) { return m.extension; });
    // Asserted so that std::prev below stays in range: the first extension entry must not be the
    // first element.
    ASSERT_NE(firstOwn, all.begin());
    EXPECT_EQ(std::prev(firstOwn)->name, QStringLiteral("InterfaceJson"));
    EXPECT_TRUE(std::all_of(firstOwn, all.end(), [](const MethodSpec &m) { return m.extension; }));
    QSet<QString> names;
    for (const MethodSpec &m : all) {
        EXPECT_FALSE(names.contains(m.name)) << m.name.toStdString();
        names.insert(m.name);
        // Pointer identity: findMethod must return the catalogue's own element for each name, not
        // an equal copy.
        EXPECT_EQ(findMethod(m.name), &m);
    }
    EXPECT_EQ(names.size(), 66);   // 64 methods of the server class + our employee login and login token
    EXPECT_EQ(firstOwn - all.begin(), 64);
    EXPECT_EQ(findMethod(u"NoSuchMethod"), nullptr);
}

TEST(MethodCatalogue, SignaturesCarryKindsVarFlagsAndResult)
{
    const MethodSpec *audit = findMethod(u"ServerAuditOrder");
    ASSERT_NE(audit, nullptr);
    ASSERT_EQ(audit->params.size(), 7u);
    EXPECT_EQ(audit->params[0].kind, WireKind::Int64);
    EXPECT_EQ(audit->params[4].kind, WireKind::Boolean);
    EXPECT_TRUE(audit->params[5].isVar);
    EXPECT_TRUE(audit->params[6].isVar);
    EXPECT_FALSE(audit->params[3].isVar);
    EXPECT_EQ(audit->result, WireKind::Int32);
    // ServerAuditOrder has code index 0 while InterfaceGetSystemDataByIndex below has -1; the
    // command text is the method name after TServerMethodsBase and a dot.
    EXPECT_EQ(audit->codeIndex(), 0);
    EXPECT_EQ(audit->commandText(), QStringLiteral("TServerMethodsBase.ServerAuditOrder"));

    EXPECT_EQ(findMethod(u"ServerIncPrintedCount")->result, WireKind::Null);
    EXPECT_EQ(findMethod(u"JsonTest2")->result, WireKind::Json);
    EXPECT_EQ(findMethod(u"GetOrderLastPrice")->result, WireKind::Currency);
    EXPECT_EQ(findMethod(u"InterfaceGetSystemDataByIndex")->codeIndex(), -1);
    EXPECT_EQ(findMethod(u"SaveBaseData")->params[2].kind, WireKind::Packet);
    EXPECT_EQ(findMethod(u"InterfaceGetStatementOfFinancialPosition")->params[1].kind, WireKind::DateTime);
    EXPECT_EQ(methodNameOfCommand(u"TServerMethodsBase.GetVersionNo"), QStringLiteral("GetVersionNo"));
    // A command naming another class yields an empty QString, not the bare method name.
    EXPECT_EQ(methodNameOfCommand(u"Other.GetVersionNo"), QString());
}
