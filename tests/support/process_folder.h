// SPDX-License-Identifier: GPL-3.0-or-later
// The folder of one process for a program that must keep its paths the same from input to input (the
// fuzz targets: the paths stand in titles and messages): made once per process by mkdtemp from a fixed
// stem, the process id at a fixed width and a random end, so that a path keeps its length while runs
// side by side on one machine keep out of each other's.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/test_host.h"

namespace tabulon::testing {

// `<temporary directory>/<stem>-<pid in ten digits>-<six random characters>`, made on the first call in
// a process and the same for every later call of that process; empty when it cannot be made.
std::string ProcessFolderName(const std::string& stem);

// Moves the host's temporary folder to this process's folder of the stem, removing what an earlier
// host of this process left there (made again where that host removed it). The host removes the folder when it ends, as
// it does its own; where the move fails it keeps its own.
void MoveToProcessFolder(TestHost& host, const std::string& stem);

}  // namespace tabulon::testing
