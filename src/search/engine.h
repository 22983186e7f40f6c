// The search and replace engine over the pattern store.
#pragma once

#include "platform/types.h"

namespace tabulon {

struct Program;

// Fills the pattern store with both byte strings (each cut to the store's 256 bytes) and the range
// that the remembered options, the cursor, the selection and the document size give, then runs
// SearchNext once.
void BeginSearch(Program& program, const Bytes& pattern, const Bytes& replacement);

// One run over the store: finds the next hit one step past the last window tested, moves the cursor
// to it, and in replace mode replaces (asking first when wanted) and scans on. Also command 203
// ("Search Next"); before any search has been set up it does nothing.
void SearchNext(Program& program);

}  // namespace tabulon
