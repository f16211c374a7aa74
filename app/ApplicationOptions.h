#pragma once

#include "platform/ProgramOptions.h"

namespace Quorvel {

// Quorvel's command line: an optional quorvel:// address, --help and --version (the intents have
// their own, read before this).
ProgramOptions::Program applicationProgram();

} // namespace Quorvel
