// SPDX-License-Identifier: GPL-3.0-or-later
// The order in which a multi-byte value lies in the document.
#pragma once

namespace tabulon {

// LittleEndian is the Bytes Swapped option on (1 in the settings file); BigEndian (option off, 0)
// stores the most significant byte first.
enum class ByteOrder { LittleEndian, BigEndian };

}  // namespace tabulon
