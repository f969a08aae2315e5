// Reading a file the user or the data folder names, refusing anything that is
// not a plain file: a FIFO would block the reader until some writer appeared,
// and a device may act on being opened.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>

// The first maxBytes bytes of the file at path (all of it when shorter), or
// nothing when path is missing, cannot be opened or read, or is not a plain
// file (a folder, a FIFO, a socket, a device). A symbolic link to a plain file
// is read through. Never blocks on a FIFO, even one put in the file's place
// between the check and the open; errno tells why nothing came back.
std::optional<std::string> ReadPlainFile(
    const std::string& path, std::size_t maxBytes = std::numeric_limits<std::size_t>::max());
