#pragma once
// The frame that carries a block to another program over a local socket, the way a
// WM_COPYDATA message carries it between windows on the desktop the companions come from.
//
//   client -> server   u32 dwData, u32 cbData, cbData bytes     (little-endian)
//   server -> client   u32 result, non-zero when the block was taken
//
// One frame per connection. A connection closed before a whole frame arrived carries nothing;
// the launcher's readiness probe is such a connection.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace yp::copydata {

std::string encodeFrame(std::uint32_t dwData, std::string_view block);
std::string encodeReply(std::uint32_t result);

// What the bytes received so far say about the peer's answer: nothing yet until four bytes
// have come; then taken when their value is non-zero. Bytes after the four are ignored.
enum class Reply { Incomplete, Taken, NotTaken };
Reply parseReply(std::string_view received);

// Collects one frame from the bytes of a connection as they arrive. The announced size is
// never trusted for allocation: the block grows as its bytes actually come.
class FrameReader {
public:
    enum class State { NeedMore, Complete, TooLarge };

    explicit FrameReader(std::uint32_t maxBlock = std::numeric_limits<std::int32_t>::max()) : maxBlock_(maxBlock) {}

    // Consumes `bytes` and returns the new state. Bytes after a complete frame are ignored;
    // a frame announcing more than maxBlock bytes is refused and reads nothing more.
    State feed(std::string_view bytes);

    State state() const { return state_; }
    std::uint32_t dwData() const { return dwData_; }
    std::uint32_t cbData() const { return cbData_; }
    const std::string& data() const { return data_; }

private:
    std::uint32_t maxBlock_;
    State state_ = State::NeedMore;
    std::string header_;
    std::uint32_t dwData_ = 0;
    std::uint32_t cbData_ = 0;
    std::string data_;
};

} // namespace yp::copydata
