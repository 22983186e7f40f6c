// SPDX-License-Identifier: GPL-3.0-or-later
// The five hashes against the published test vectors and against the tools that print them.
#include "analysis/hashes.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <random>

#include "analysis/hash_dialog.h"
#include "document/spans.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

// Checks the hashing of a document and the matching of a pasted value against its digests. The
// fixture loads bytes as the program's document and hashes all of them, giving five lowercase hex
// strings that the tests read by position: CRC-32, MD5, SHA-1, SHA-256, SHA-512. Known vectors pin
// the values, and command-line tools run on the same bytes confirm them for random data, whole and
// in part. The last tests need no document: they pass ready-made strings to the matching functions
// and check the row and the text that come back.
class HashesTest : public LoadedDocument {
 protected:
  // The bytes stay loaded after the return, so a test can go on to read the document's path or
  // hash a part of it.
  HashValues Of(const Bytes& bytes) {
    Hold(bytes);
    return HashAll(program.document, 0, bytes.size());
  }
};

TEST_F(HashesTest, PublishedTestVectors) {
  struct Case {
    const char* name;
    Bytes input;
    HashValues values;  // CRC-32, MD5, SHA-1, SHA-256, SHA-512
  };
  const Case cases[] = {
      {"empty",
       {},
       {"00000000", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
        "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
        "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd"
        "47417a81a538327af927da3e"}},
      {"abc",
       BytesOf("abc"),
       {"352441c2", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
        "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423"
        "643ce80e2a9ac94fa54ca49f"}},
      {"a million a",
       Bytes(1000000, 'a'),
       {"dc25bfbc", "7707d6ae4e027c70eea2a935c2296f21", "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
        "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
        "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c"
        "49aa2e4eadb217ad8cc09b"}},
      {"check value of CRC-32", BytesOf("123456789"), {"cbf43926", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    const HashValues values = Of(c.input);
    // An empty expected string means the digest is not checked: the "123456789" case gives only a
    // CRC-32, so its other four are skipped.
    for (std::size_t i = 0; i < kHashKinds.size(); ++i)
      if (!c.values[i].empty()) {
        EXPECT_EQ(values[i], c.values[i]) << c.name << " " << HashName(kHashKinds[i]);
      }
  }
}

// What a command prints first on its standard output, up to the first blank.
std::string FirstWordOf(const std::string& command) {
  // popen passes the line to a shell, so a command may be a whole pipeline, and the quotes callers
  // put around a path keep blanks in it together.
  FILE* pipe = popen(command.c_str(), "r");
  // An empty result equals no digest, so a command that cannot start fails the comparison instead
  // of passing unnoticed.
  if (!pipe) return {};
  std::string out;
  // The int keeps EOF apart from a byte 0xFF. Stopping at the blank drops the file name that
  // md5sum and its relatives print after the digest.
  for (int c; (c = fgetc(pipe)) != EOF && c != ' ' && c != '\n';) out += static_cast<char>(c);
  pclose(pipe);
  return out;
}

TEST_F(HashesTest, AgreeWithTheToolsOnRandomDataAndOnAPartOfIt) {
  // Several spans long and not a whole number of them, so every digest is fed in pieces.
  std::mt19937 random(23);
  Bytes bytes(2 * kSpanBytes + 12345);
  // The fixed seed gives the same bytes on every run; the cast keeps the low eight bits of each
  // number.
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  const HashValues values = Of(bytes);
  const std::string path = program.document.path;
  EXPECT_EQ(values[1], FirstWordOf("md5sum '" + path + "'"));
  EXPECT_EQ(values[2], FirstWordOf("sha1sum '" + path + "'"));
  EXPECT_EQ(values[3], FirstWordOf("sha256sum '" + path + "'"));
  EXPECT_EQ(values[4], FirstWordOf("sha512sum '" + path + "'"));
  // gzip keeps the CRC-32 of its input in the last eight bytes of its output, least significant first.
  EXPECT_EQ(values[0], FirstWordOf("gzip -1 -c '" + path +
                                   "' | tail -c 8 | head -c 4 | od -An -tx1 | "
                                   "awk '{print $4 $3 $2 $1}'"));

  // A part from an odd offset: the same as the tools on those bytes alone.
  const std::uint64_t from = 1001, length = kSpanBytes + 3;
  const std::string part = host.Path("part.bin");
  // The part is longer than one span, so wherever it starts it cannot lie within a single one.
  WriteFileBytes(part, Bytes(bytes.begin() + from, bytes.begin() + from + length));
  // The last number is a length, not an end offset.
  EXPECT_EQ(HashRange(program.document, HashKind::Sha256, from, length), FirstWordOf("sha256sum '" + part + "'"));
  EXPECT_EQ(HashRange(program.document, HashKind::Md5, from, length), FirstWordOf("md5sum '" + part + "'"));
}

TEST(ExpectedHash, MatchesIgnoringCaseAndBlanks) {
  const HashValues values = {"352441c2", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
                             "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", "ddaf35a1"};
  struct Case {
    const char* expected;
    // The index into the values, or -1 when none matches.
    int row;
  };
  // The whole value has to agree once blanks and case are set aside: the second entry loses its
  // spaces and newline and equals row 1, while 16 of the 32 MD5 digits match nothing. A 0x prefix
  // is not stripped, so it gives -1 too.
  for (const Case& c : {
           Case{"900150983cd24fb0d6963f7d28e17f72", 1},
           Case{"  900150983CD24FB0 D6963F7D28E17F72\n", 1},
           Case{"BA7816BF 8F01CFEA 414140DE 5DAE2223 B00361A3 96177A9C B410FF61 F20015AD", 3},
           Case{"352441C2", 0},
           Case{"900150983cd24fb0d6963f7d28e17f73", -1},  // one digit off
           Case{"900150983cd24fb0", -1},                  // only the beginning
           Case{"0x352441c2", -1},
           Case{"", -1},
           Case{" \t ", -1},
       })
    EXPECT_EQ(MatchingHash(values, c.expected), c.row) << c.expected;
}

TEST(ExpectedHash, TheDialogSaysWhichValueMatches) {
  const HashValues values = {"352441c2", "900150983cd24fb0d6963f7d28e17f72", "a", "b", "c"};
  EXPECT_EQ(AnswerExpected(values, "900150983CD24FB0D6963F7D28E17F72").row, 1);
  EXPECT_EQ(AnswerExpected(values, "900150983CD24FB0D6963F7D28E17F72").text, "The expected value matches the MD5.");
  // One digit short, 31 instead of 32: a near miss gets the same answer as a wrong value.
  EXPECT_EQ(AnswerExpected(values, "900150983CD24FB0D6963F7D28E17F7").row, -1);
  EXPECT_EQ(AnswerExpected(values, "900150983CD24FB0D6963F7D28E17F7").text,
            "The expected value matches none of these.");
  // With nothing entered the text is a prompt, not the message that nothing matches.
  EXPECT_EQ(AnswerExpected(values, "").text, "Paste a published value to compare it.");
}

}  // namespace
}  // namespace tabulon::testing
