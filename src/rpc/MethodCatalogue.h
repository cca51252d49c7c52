#pragma once
// Every server method with its parameters (name, wire kind, var flag) and result kind, in the order in
// which the server class declares them. Clients, the server registry and the command-line tool all read
// this one table.
#include "WireValue.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace rpc {

struct ParamSpec {
    QString name;
    WireKind kind = WireKind::Null;
    bool isVar = false;
};

struct MethodSpec {
    QString name;
    std::vector<ParamSpec> params;
    WireKind result = WireKind::Null;   // Null: the method returns nothing
    bool extension = false;             // ours, not part of the original server class

    QString commandText() const;        // "TServerMethodsBase." + name
    int paramIndex(QStringView paramName) const;   // -1 when absent; case-insensitive
    // Position of the account-set code parameter "intCode"; -1 for methods without it.
    int codeIndex() const { return paramIndex(u"intCode"); }
    bool hasVarParams() const;
};

// The whole catalogue in declaration order, extensions last.
const std::vector<MethodSpec> &methodCatalogue();
// nullptr for an unknown name; the name is matched exactly.
const MethodSpec *findMethod(QStringView name);
// The method name of a command text, or "" when the text lacks the "TServerMethodsBase." prefix.
QString methodNameOfCommand(QStringView commandText);

// Method names used by code on both sides.
namespace method {
inline constexpr char16_t ServerCheckDatabase[] = u"ServerCheckDatabase";
inline constexpr char16_t EmployeeLogin[] = u"ServerEmployeeLogin";
} // namespace method

} // namespace rpc
