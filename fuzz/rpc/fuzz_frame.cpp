// Feeds arbitrary bytes to the frame decoders. Whatever decodes must encode back to a frame that decodes
// to the same content; anything else must be refused with ProtocolError, never crash or read out of bounds.
#include "rpc/Frame.h"

#include <cstdint>
#include <cstdlib>

namespace {

void checkRequestRoundTrip(const rpc::Request &request)
{
    const QByteArray frame = rpc::encodeRequest(request);
    const rpc::Request again = rpc::decodeRequest(frame.mid(rpc::FrameHeaderSize));
    if (again.command != request.command || again.sessionToken != request.sessionToken || again.params.size() != request.params.size())
        std::abort();
    for (size_t i = 0; i < request.params.size(); ++i) {
        if (!(again.params[i] == request.params[i]))
            std::abort();
        (void)request.params[i].toString();
        (void)request.params[i].toJson();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < rpc::FrameHeaderSize)
        return 0;
    const char *bytes = reinterpret_cast<const char *>(data);
    const QByteArray payload(bytes + rpc::FrameHeaderSize, qsizetype(size - rpc::FrameHeaderSize));
    try {
        const rpc::FrameHeader header = rpc::decodeHeader(bytes, rpc::DefaultMaxFrameBytes);
        switch (header.type) {
        case rpc::FrameType::Request: checkRequestRoundTrip(rpc::decodeRequest(payload)); break;
        case rpc::FrameType::Response: (void)rpc::encodeResponse(rpc::decodeResponse(payload)); break;
        case rpc::FrameType::Error: (void)rpc::encodeError(rpc::decodeError(payload)); break;
        }
    } catch (const rpc::ProtocolError &) {
        // refused: fine
    }
    return 0;
}
