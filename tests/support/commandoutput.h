// What a shell command prints, for the tests that read a file back with
// another program (poppler's pdftotext and pdfinfo).
#pragma once

#include <string>

// The standard output of command, run through the shell; empty when it
// cannot be started.
std::string CommandOutput(const std::string& command);
