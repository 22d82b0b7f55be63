// The bytes a companion sends back, and the frames a listening endpoint collects, come from
// another program. Whatever they are, reading them must not crash, must agree with the frame
// layout, and must never take more than was announced or allowed.
#include "platform/copydata.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace yp::copydata;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const Reply reply = parseReply(bytes);
    if (size < 4) {
        if (reply != Reply::Incomplete) std::abort();
    } else {
        const bool nonZero = data[0] | data[1] | data[2] | data[3];
        if (reply != (nonZero ? Reply::Taken : Reply::NotTaken)) std::abort();
    }

    // Feed the bytes in pieces whose size the first byte chooses, to a reader with a small
    // limit and to one with the default limit.
    const std::size_t piece = size ? std::size_t(data[0] % 17) + 1 : 1;
    for (const std::uint32_t limit : {std::uint32_t(1024), std::uint32_t(0x7fffffff)}) {
        FrameReader reader(limit);
        std::size_t fed = 0;
        for (; fed < size; fed += piece) reader.feed(bytes.substr(fed, piece));
        switch (reader.state()) {
        case FrameReader::State::Complete:
            if (reader.data().size() != reader.cbData()) std::abort();
            if (bytes.substr(0, 8 + reader.data().size()) != encodeFrame(reader.dwData(), reader.data())) std::abort();
            break;
        case FrameReader::State::TooLarge:
            if (reader.cbData() <= limit || !reader.data().empty()) std::abort();
            break;
        case FrameReader::State::NeedMore:
            if (size >= 8 && reader.data().size() != size - 8) std::abort();
            if (size >= 8 && reader.data() != bytes.substr(8)) std::abort();
            break;
        }
    }
    return 0;
}
