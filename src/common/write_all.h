#pragma once
// Writing a whole buffer to a file descriptor.
#include <cstddef>

namespace tarvo {

// Writes all `size` bytes, again after a signal interrupts a write; false on
// any other failure (the descriptor stays open either way).
bool write_all(int fd, const void* data, std::size_t size);

}  // namespace tarvo
