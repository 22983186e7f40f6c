// SPDX-License-Identifier: GPL-3.0-or-later
// The checksums people publish beside their files: CRC-32 (zlib) and the digests MD5, SHA-1, SHA-256
// and SHA-512 (OpenSSL's libcrypto).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tabulon {

struct Document;

enum class HashKind { Crc32, Md5, Sha1, Sha256, Sha512 };
inline constexpr std::array<HashKind, 5> kHashKinds = {HashKind::Crc32, HashKind::Md5, HashKind::Sha1, HashKind::Sha256,
                                                       HashKind::Sha512};
using HashValues = std::array<std::string, kHashKinds.size()>;

// "CRC-32", "MD5", "SHA-1", "SHA-256", "SHA-512".
const char* HashName(HashKind kind);

// One running hash: bytes in, then its value as lower-case hexadecimal digits (CRC-32 as 8 digits,
// most significant first, as zlib's crc32 and the tools that print it write it); an empty value when
// the library could not compute it.
class Hasher {
 public:
  explicit Hasher(HashKind kind);
  ~Hasher();
  Hasher(const Hasher&) = delete;
  Hasher& operator=(const Hasher&) = delete;
  void Update(std::span<const std::uint8_t> bytes);
  std::string Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The hash of the document's bytes offset..offset+length-1 (cut at its end).
std::string HashRange(const Document& document, HashKind kind, std::uint64_t offset, std::uint64_t length);
// All five, side by side on a thread each.
HashValues HashAll(const Document& document, std::uint64_t offset, std::uint64_t length);

// An expected value as it is compared: blanks dropped, letters in lower case.
std::string NormalizedHash(std::string_view text);
// The index of the value the expected text matches, or -1 (also for a text without a digit).
int MatchingHash(const HashValues& values, std::string_view expected);

}  // namespace tabulon
