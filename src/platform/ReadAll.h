#pragma once
#include <istream>
#include <string>

namespace platform {

// The rest of an open binary file in one read: a character at a time through the stream cost
// half a millisecond at start on the desktop and milliseconds in the browser's file system.
inline bool readAll(std::istream& in, std::string& out) {
    in.seekg(0, std::ios::end);
    const auto length = static_cast<std::streamoff>(in.tellg());
    in.seekg(0, std::ios::beg);
    out.assign(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    return length <= 0 || static_cast<bool>(in.read(out.data(), length));
}

}  // namespace platform
