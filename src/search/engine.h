// SPDX-License-Identifier: GPL-3.0-or-later
// The search and replace engine over the pattern store.
#pragma once

#include "platform/types.h"
#include "state/search_state.h"

namespace tabulon {

struct Program;

// Sets up a search (or, in SearchMode::Replace, a replace run) of the pattern, each byte string cut to
// kSearchPatternLimit bytes, over the range that the remembered options, the cursor, the selection and
// the document size give, then runs SearchNext once.
void BeginSearch(Program& program, SearchMode mode, Bytes pattern, Bytes replacement);

// One run over the store: finds the next hit one step past the last window tested, moves the cursor
// to it, and in replace mode replaces (asking first when wanted) and scans on. Also command 203
// ("Search Next"); before any search has been set up it does nothing.
void SearchNext(Program& program);

}  // namespace tabulon
