// SHA-256 against the FIPS 180-4 / NIST example messages, whole and fed in
// pieces of every awkward size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/Sha256.h"

namespace {

// The last piece may be shorter than the others. An empty message never calls Update, so Final
// hashes nothing at all.
std::string HashInPieces(const std::string& message, size_t piece) {
  fw::TSha256 sha;
  const auto* bytes = reinterpret_cast<const uint8_t*>(message.data());
  for (size_t pos = 0; pos < message.size(); pos += piece)
    sha.Update(bytes + pos, std::min(piece, message.size() - pos));
  return fw::TSha256::Hex(sha.Final());
}

struct Vector {
  const char* name;
  std::string message;
  const char* digest;
};

const std::vector<Vector>& Vectors() {
  static const std::vector<Vector> vectors = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"896 bits",
       "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmn"
       "opqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {"one million a", std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  return vectors;
}

}  // namespace

TEST(Sha256, ExampleMessagesWholeAndInPieces) {
  for (const Vector& v : Vectors()) {
    SCOPED_TRACE(v.name);
    // A piece longer than the message feeds it in one Update, or in none when it is empty.
    EXPECT_EQ(HashInPieces(v.message, v.message.size() + 1), v.digest);
    // Pieces that end inside, at and across block ends, and single bytes.
    for (size_t piece : {1, 3, 7, 55, 63, 64, 65, 127, 4099}) {
      SCOPED_TRACE(piece);
      EXPECT_EQ(HashInPieces(v.message, piece), v.digest);
    }
  }
}

// Final must reset the state: the hash of "ab" + "c" after a discarded 70-byte message is the
// "abc" digest. A Final straight after that gives the empty message's digest.
TEST(Sha256, FinalStartsANewMessage) {
  fw::TSha256 sha;
  // 1, 2, 3 followed by 67 zero bytes, more than one block.
  const uint8_t junk[70] = {1, 2, 3};
  sha.Update(junk, sizeof junk);
  (void)sha.Final();
  sha.Update(reinterpret_cast<const uint8_t*>("ab"), 2);
  sha.Update(reinterpret_cast<const uint8_t*>("c"), 1);
  EXPECT_EQ(fw::TSha256::Hex(sha.Final()),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(fw::TSha256::Hex(sha.Final()), Vectors()[0].digest);
}
