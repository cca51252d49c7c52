#pragma once
#include <QString>
#include <stdexcept>

namespace appserver::store {

// A database operation failed; the message names what and why (never a password).
class StoreError final : public std::runtime_error {
public:
    explicit StoreError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

} // namespace appserver::store
