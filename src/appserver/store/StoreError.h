#pragma once
#include <QString>
#include <stdexcept>

namespace appserver::store {

// A database operation failed; the message names what and why (never a password, never a client's values).
class StoreError final : public std::runtime_error {
public:
    // What callers tell apart: a unique value or key taken (answered with a hint), a statement stopped at
    // its time limit, a statement naming a table or column the database does not have, anything else.
    enum class Kind { Other, UniqueViolation, TimeLimit, MissingTableOrColumn };

    explicit StoreError(const QString &message, Kind kind = Kind::Other) : std::runtime_error(message.toStdString()), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace appserver::store
