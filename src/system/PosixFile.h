#pragma once

#include <cstddef>

// Writes size bytes to fd, going on after short writes and interrupts.
bool WriteAll(int fd, const char* data, size_t size);
