#pragma once
// Records every message the server-access layer would show, and restores the previous responder after.
#include "QtPrinters.h"

#include "server/MessageSink.h"

#include <vector>

namespace servertest {

class MessageCapture final {
public:
    MessageCapture()
        : m_previous(server::installMessageSink([this](const server::ShownMessage &m) { shown.push_back(m); }))
    {
    }
    ~MessageCapture() { server::installMessageSink(std::move(m_previous)); }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    std::vector<server::ShownMessage> shown;

private:
    server::MessageSinkFunction m_previous;
};

} // namespace servertest
