/*
 * Encodes and decodes the little-endian frame and reply described in the header. FrameReader first
 * collects the 8-byte header over however many feeds it takes. It then checks the announced size
 * once and appends data bytes only up to that size.
 */
#include "platform/copydata.hpp"

#include <algorithm>

namespace yp::copydata {

namespace {

void appendU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

std::uint32_t readU32(std::string_view bytes) {
    std::uint32_t v = 0;
    // Reads the first four bytes with byte 3 as the most significant, and looks at nothing after
    // them.
    for (int i = 3; i >= 0; --i) v = (v << 8) | std::uint8_t(bytes[std::size_t(i)]);
    return v;
}

} // namespace

std::string encodeFrame(std::uint32_t dwData, std::string_view block) {
    std::string out;
    out.reserve(8 + block.size());
    appendU32(out, dwData);
    appendU32(out, std::uint32_t(block.size()));
    out.append(block);
    return out;
}

std::string encodeReply(std::uint32_t result) {
    std::string out;
    appendU32(out, result);
    return out;
}

Reply parseReply(std::string_view received) {
    if (received.size() < 4) return Reply::Incomplete;
    return readU32(received) != 0 ? Reply::Taken : Reply::NotTaken;
}

FrameReader::State FrameReader::feed(std::string_view bytes) {
    if (state_ != State::NeedMore) return state_;
    if (header_.size() < 8) {
        const std::size_t take = std::min(bytes.size(), 8 - header_.size());
        header_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (header_.size() < 8) return state_;
        dwData_ = readU32(header_);
        cbData_ = readU32(std::string_view(header_).substr(4));
        if (cbData_ > maxBlock_) return state_ = State::TooLarge;
    }
    const std::size_t take = std::min<std::size_t>(bytes.size(), cbData_ - data_.size());
    data_.append(bytes.substr(0, take));
    // With a cbData of 0 the frame completes together with its header. A 4-byte frame fed 3 and
    // then 10 bytes finishes its header after 5 of them, takes 4 as data and ignores 1.
    if (data_.size() == cbData_) state_ = State::Complete;
    return state_;
}

} // namespace yp::copydata
