// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/hashes.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <thread>
#include <vector>

#include "document/spans.h"

namespace tabulon {

// Turns document bytes into lower-case hexadecimal hashes, through zlib for CRC-32 and OpenSSL's
// EVP interface for the digests. A Hasher is made for one kind, fed through Update in byte order
// and then read once with Finish. HashRange drives one over the document's spans, and HashAll runs
// HashRange for each kind side by side. MatchingHash can compare plain strings because
// NormalizedHash brings the expected text to the form Hex writes.
const char* HashName(HashKind kind) {
  switch (kind) {
    case HashKind::Crc32:
      return "CRC-32";
    case HashKind::Md5:
      return "MD5";
    case HashKind::Sha1:
      return "SHA-1";
    case HashKind::Sha256:
      return "SHA-256";
    case HashKind::Sha512:
      return "SHA-512";
  }
  return "";
}

namespace {

const EVP_MD* Algorithm(HashKind kind) {
  switch (kind) {
    case HashKind::Md5:
      return EVP_md5();
    case HashKind::Sha1:
      return EVP_sha1();
    case HashKind::Sha256:
      return EVP_sha256();
    case HashKind::Sha512:
      return EVP_sha512();
    // CRC-32 has no EVP digest here; the Hasher constructor returns before it would ask for one.
    case HashKind::Crc32:
      break;
  }
  return nullptr;
}

std::string Hex(const unsigned char* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(count * 2, '0');
  for (std::size_t i = 0; i < count; ++i) {
    out[2 * i] = kDigits[bytes[i] >> 4];
    out[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  return out;
}

}  // namespace

struct Hasher::State {
  HashKind kind;
  uLong crc = 0;
  EVP_MD_CTX* context = nullptr;
  bool failed = false;  // the library could not start the digest (no memory)
};

Hasher::Hasher(HashKind kind) : state_(std::make_unique<State>()) {
  state_->kind = kind;
  if (kind == HashKind::Crc32) {
    state_->crc = crc32_z(0, nullptr, 0);
    return;
  }
  state_->context = EVP_MD_CTX_new();
  // A null context ends the test before the digest is started on it.
  state_->failed = !state_->context || EVP_DigestInit_ex(state_->context, Algorithm(kind), nullptr) != 1;
}

Hasher::~Hasher() {
  if (state_->context) EVP_MD_CTX_free(state_->context);
}

// After a failure further bytes are skipped and failed stays set, so Finish gives an empty value
// rather than the hash of only some of the bytes.
void Hasher::Update(std::span<const std::uint8_t> bytes) {
  if (state_->kind == HashKind::Crc32)
    state_->crc = crc32_z(state_->crc, bytes.data(), bytes.size());
  else if (!state_->failed)
    state_->failed = EVP_DigestUpdate(state_->context, bytes.data(), bytes.size()) != 1;
}

std::string Hasher::Finish() {
  if (state_->kind == HashKind::Crc32) {
    const auto crc = static_cast<std::uint32_t>(state_->crc);
    // Most significant byte first and always four bytes, so leading zeros stay: 0x0000ABCD becomes
    // "0000abcd".
    const unsigned char bytes[4] = {static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
                                    static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
    return Hex(bytes, 4);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (state_->failed || EVP_DigestFinal_ex(state_->context, digest, &length) != 1) return {};
  return Hex(digest, length);
}

std::string HashRange(const Document& document, HashKind kind, std::uint64_t offset, std::uint64_t length) {
  Hasher hasher(kind);
  ForEachSpan(document, offset, length, [&](std::span<const std::uint8_t> span) {
    hasher.Update(span);
    return true;
  });
  return hasher.Finish();
}

HashValues HashAll(const Document& document, std::uint64_t offset, std::uint64_t length) {
  HashValues values;
  std::vector<std::thread> threads;
  // One thread fewer than there are kinds, as the calling thread computes the first itself.
  threads.reserve(kHashKinds.size() - 1);
  // Each digest reads the bytes on its own; the document does not change while they run (the command
  // waits for them).
  for (std::size_t i = 1; i < kHashKinds.size(); ++i)
    threads.emplace_back([&, i] { values[i] = HashRange(document, kHashKinds[i], offset, length); });
  values[0] = HashRange(document, kHashKinds[0], offset, length);
  // Each thread writes an element of its own, so no lock is needed, but all must end before the
  // local values are returned.
  for (std::thread& thread : threads) thread.join();
  return values;
}

std::string NormalizedHash(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Blanks inside the text go too, so "AB CD 12" becomes "abcd12".
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') continue;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

int MatchingHash(const HashValues& values, std::string_view expected) {
  const std::string wanted = NormalizedHash(expected);
  // A hash that failed has an empty value, which an empty text would otherwise match.
  if (wanted.empty()) return -1;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i] == wanted) return static_cast<int>(i);
  return -1;
}

}  // namespace tabulon
