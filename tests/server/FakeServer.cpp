/*
 * Listens on a kernel-chosen loopback port and serves each accepted connection on its own thread:
 * every frame is decoded into a request, the handler registered for its method name answers, and
 * the response carries the handler's result, its issued token and the var parameters it changed.
 * Handlers, open descriptors, connection threads and the record of calls are shared across threads
 * under m_mutex, while m_stopping, checked every 50 ms, ends both loops. stop shuts the listener,
 * joins the accept thread, then shuts and joins each connection.
 */
#include "FakeServer.h"

#include "rpc/Errors.h"
#include "rpc/FrameIo.h"
#include "rpc/MethodCatalogue.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace servertest {

FakeServer::FakeServer()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port lets the kernel choose one; getsockname reads it back into m_port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listenFd, 16) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("fake server: cannot listen on loopback");
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

FakeServer::~FakeServer()
{
    stop();
}

void FakeServer::on(const QString &method, FakeHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_handlers.insert(method, std::move(handler));
}

void FakeServer::stop()
{
    // exchange makes a second stop, such as the destructor's after an explicit one, return at
    // once.
    if (m_stopping.exchange(true))
        return;
    ::shutdown(m_listenFd, SHUT_RDWR);
    // The accept thread is joined before the descriptor is closed, so it never polls a closed
    // number.
    m_acceptThread.join();
    ::close(m_listenFd);
    dropConnections();
    // Threads are moved out under the lock and joined outside it, because each serve takes m_mutex
    // when it ends.
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        threads.swap(m_connectionThreads);
    }
    for (std::thread &t : threads)
        t.join();
}

void FakeServer::dropConnections()
{
    std::lock_guard lock(m_mutex);
    // shutdown rather than close: the serving thread keeps its descriptor and removes it from
    // m_openFds when serve returns.
    for (int fd : m_openFds)
        ::shutdown(fd, SHUT_RDWR);
}

std::vector<FakeCall> FakeServer::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void FakeServer::acceptLoop()
{
    while (!m_stopping) {
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        ++m_accepted;
        // Registering the descriptor and starting its thread under one lock keeps serve's final
        // erase from running before this push.
        std::lock_guard lock(m_mutex);
        m_openFds.push_back(fd);
        m_connectionThreads.emplace_back([this, fd] { serve(fd); });
    }
}

void FakeServer::serve(int fd)
{
    rpc::Socket socket(fd);
    try {
        while (!m_stopping) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            // An empty result ends the connection; reading and writing each use a 5000 time-out.
            std::optional<rpc::RawFrame> frame = rpc::readFrame(socket, rpc::DefaultMaxFrameBytes, 5000, 5000);
            if (!frame)
                break;
            socket.writeAll(answer(rpc::decodeRequest(frame->payload)), 5000);
        }
    } catch (const rpc::Error &) {
        // The connection was dropped on purpose or the client went away.
    }
    std::lock_guard lock(m_mutex);
    m_openFds.erase(std::remove(m_openFds.begin(), m_openFds.end(), fd), m_openFds.end());
}

QByteArray FakeServer::answer(const rpc::Request &request)
{
    FakeCall call{rpc::methodNameOfCommand(request.command), request.sessionToken, request.params, {}};
    FakeHandler handler;
    {
        std::lock_guard lock(m_mutex);
        // The handler is copied under the lock and run outside it.
        handler = m_handlers.value(call.method);
    }
    rpc::Response response;
    try {
        // A method with no handler is answered with a NotImplemented error frame.
        if (!handler)
            throw rpc::RemoteError(rpc::errorclass::NotImplemented, "method not implemented: " + call.method);
        response.result = handler(call);
    } catch (const rpc::RemoteError &error) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
        return rpc::encodeError({error.errorClass(), error.message()});
    }
    response.sessionToken = call.issueToken;
    // Parameters the method catalogue marks as var are sent back by index, so a handler's edits to
    // call.params reach the client.
    if (const rpc::MethodSpec *spec = rpc::findMethod(call.method))
        for (size_t i = 0; i < spec->params.size() && i < call.params.size(); ++i)
            if (spec->params[i].isVar)
                response.vars.push_back({quint16(i), call.params[i]});
    std::lock_guard lock(m_mutex);
    // Calls are recorded after the handler ran, on both paths, so a recorded call holds its edited
    // parameters.
    m_calls.push_back(call);
    return rpc::encodeResponse(response);
}

} // namespace servertest
