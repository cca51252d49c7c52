#pragma once
// Records every message the server-access layer would show, and restores the previous responder after.
#include "QtPrinters.h"

#include "server/uMessageSink.h"

#include <vector>

namespace servertest {

class MessageCapture final {
public:
    MessageCapture()
        : m_previous(server::setMessageResponder([this](const server::ShownMessage &m) { shown.push_back(m); }))
    {
    }
    ~MessageCapture() { server::setMessageResponder(std::move(m_previous)); }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    std::vector<server::ShownMessage> shown;

private:
    server::MessageResponder m_previous;
};

} // namespace servertest
