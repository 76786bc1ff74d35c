#pragma once

#include <cstddef>
#include <string>

// Small POSIX file helpers shared by the store's writers.

// Writes every byte (retrying short writes and interrupted calls).
bool WriteFully(int fd, const char* data, std::size_t size);
// Makes a rename or creation inside the folder durable (fsync of the folder).
void SyncFolder(const std::string& folder);
