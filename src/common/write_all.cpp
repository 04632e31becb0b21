/*
 * Loops over write() until every byte is out, resuming after a signal interrupts it.
 */
#include "common/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace tarvo {

bool write_all(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // Failure covers an error other than EINTR, and also a write of zero bytes, which would
        // otherwise repeat forever.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace tarvo
