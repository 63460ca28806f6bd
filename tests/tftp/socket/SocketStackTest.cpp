// The socket stack: error texts, result checks, address text rules, the
// socket set and the once-per-process start-up.
#include <gtest/gtest.h>

#include "tftp/socket/NetComponent.h"
#include "tftp/core/NetExceptions.h"
#include "tftp/socket/PlatformSocketList.h"
#include "tftp/socket/PlatformSocketStack.h"
#include "tftp/socket/SocketLibrary.h"

using namespace tftp;

namespace {

// GlobalStack is null while no TNetComponent exists. component_ is declared first so that it is
// built before stack_ dereferences the stack.
class SocketStackTest : public ::testing::Test {
 protected:
  TNetComponent component_{nullptr};  // keeps the stack alive
  TSocketStack& stack_ = *TNetComponent::GlobalStack();
};

}  // namespace

// Each text is "Socket Error # ", the code, CR LF and the table text for that code, compared
// exactly, trailing space included. A code with no table entry, such as 10005, 11002 or 0, gets an
// empty text.
TEST_F(SocketStackTest, SocketErrorTextFillsCodeAndTableText) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {10060, "Connection timed out."}, {10005, ""},  {11001, "Host not found."},
      {10035, "Operation would block. "}, {10066, "Directory not empty"},
      {10040, "Message too long."},     {11002, ""},  {0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stack_.SocketErrorText(c.code),
              "Socket Error # " + std::to_string(c.code) + "\r\n" + c.text);
}

// Only -1 counts as a failure. The last socket error is then stored in LastError, and the call
// returns true if that error is in the tolerated list or else throws ESocketError with the code
// and its text. Any other result returns false and leaves LastError as it was.
TEST_F(SocketStackTest, CheckSocketResultRaisesOrToleratesOnlyMinusOne) {
  fw::net::WSASetLastError(10040);
  EXPECT_FALSE(stack_.CheckSocketResult(0));
  EXPECT_FALSE(stack_.CheckSocketResult(7));
  EXPECT_TRUE(stack_.CheckSocketResult(-1, {10035, 10040}));
  EXPECT_EQ(stack_.LastError(), 10040);
  fw::net::WSASetLastError(10061);
  try {
    stack_.CheckSocketResult(-1, {10040});
    FAIL() << "no exception";
  } catch (const ESocketError& e) {
    EXPECT_EQ(e.ErrorCode(), 10061);
    EXPECT_EQ(e.Message(), "Socket Error # 10061\r\nConnection refused.");
  }
  EXPECT_EQ(stack_.LastError(), 10061);
  EXPECT_FALSE(stack_.CheckSocketResult(5));
  EXPECT_EQ(stack_.LastError(), 10061);
}

// Text is a quad when it has exactly four parts between single dots, with no empty or trailing
// part, each part reading as an integer from 0 to 255.
TEST_F(SocketStackTest, IsDottedQuadTable) {
  struct Case {
    const char* text;
    bool quad;
  } cases[] = {
      {"10.1.1.1", true},   {"0.0.0.0", true},     {"255.255.255.255", true},
      {"256.1.1.1", false}, {"10.1.1", false},     {"10.1.1.1.1", false},
      {"10..1.1", false},   {"", false},           {"a.b.c.d", false},
      {"10.1.1.-1", false}, {"modem.local", false}, {"10.1.1.1.", false},
      // Wider than the strict dotted-decimal form: parts that read as integers.
      {"010.1.1.1", true},  {"0x0A.1.1.1", true},
  };
  for (const Case& c : cases) EXPECT_EQ(TSocketStack::IsDottedQuad(c.text), c.quad) << c.text;
}

TEST_F(SocketStackTest, ResolveHostAddressWithoutLookUpForLocalhostAndQuads) {
  EXPECT_EQ(stack_.ResolveHostAddress("LocalHost"), "127.0.0.1");
  EXPECT_EQ(stack_.ResolveHostAddress("localhost"), "127.0.0.1");
  EXPECT_EQ(stack_.ResolveHostAddress("10.1.1.1"), "10.1.1.1");
}

TEST_F(SocketStackTest, BroadcastAddressesTable) {
  // 127.255.255.255 is the directed broadcast of the loopback network; the
  // probe only connects, it sends nothing.
  struct Case {
    const char* address;
    bool broadcast;
  } cases[] = {
      {"255.255.255.255", true}, {"127.255.255.255", true}, {"127.0.0.1", false},
      {"127.0.0.2", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stack_.IsBroadcastAddress(c.address), c.broadcast) << c.address;
}

TEST_F(SocketStackTest, AddressTextConversions) {
  EXPECT_EQ(stack_.AddressToText({10, 1, 1, 1}), "10.1.1.1");
  EXPECT_EQ(stack_.AddressFromText("192.168.0.254"), (TIPv4Address{192, 168, 0, 254}));
  // The fourth part also ends at a further dot; each part keeps its low 8 bits.
  EXPECT_EQ(stack_.AddressFromText("1.2.3.4.5"), (TIPv4Address{1, 2, 3, 4}));
  // 257 keeps its low 8 bits, which is 1.
  EXPECT_EQ(stack_.AddressFromText("257.0.0.1"), (TIPv4Address{1, 0, 0, 1}));
  // A part that is not a number raises EConvertError instead of being read as zero.
  EXPECT_THROW(stack_.AddressFromText("1.x.3.4"), fw::EConvertError);
}

TEST_F(SocketStackTest, NewSocketHandleGivesAnOpenSocket) {
  fw::net::TSocket s = stack_.NewSocketHandle(fw::net::SOCK_DGRAM_, 0);
  EXPECT_NE(s, fw::net::INVALID_SOCKET);
  stack_.CloseSocketRaw(s);
}

// The set holds at most 64 handles: a 65th Add throws, and so does Items outside 0 to 63. Remove
// moves the last entry into the freed slot, so removing 100 from index 0 puts 163 there.
TEST(SocketListTest, HoldsSixtyFourAndRefusesMore) {
  TPlatformSocketList list;
  for (int i = 0; i < 64; ++i) list.Add(100 + i);
  EXPECT_EQ(list.Count(), 64);
  try {
    list.Add(1);
    FAIL();
  } catch (const EStackSetSizeExceeded& e) {
    EXPECT_EQ(e.Message(), "Set Size Exceeded.");
  }
  EXPECT_THROW(list.Items(64), EStackSetSizeExceeded);
  EXPECT_THROW(list.Items(-1), EStackSetSizeExceeded);
  list.Remove(100);  // the last entry takes the freed place
  EXPECT_EQ(list.Count(), 63);
  EXPECT_EQ(list.Items(0), 163);
  EXPECT_TRUE(list.Contains(150));
  EXPECT_FALSE(list.Contains(100));
}

// The global stack exists only while some TNetComponent does and is gone when the last one ends.
// The socket library start-up stays in place, so later components do not raise StartupCount.
TEST(SocketLibraryTest, StartsOncePerProcessAndStackFollowsComponents) {
  {
    TNetComponent first(nullptr);
    ASSERT_NE(TNetComponent::GlobalStack(), nullptr);
  }
  EXPECT_EQ(TNetComponent::GlobalStack(), nullptr);
  EXPECT_EQ(TNetComponent::InstanceCount(), 0);
  int startups = TSocketLibrary::StartupCount();
  {
    TNetComponent second(nullptr);
    TNetComponent third(nullptr);
    EXPECT_EQ(TNetComponent::InstanceCount(), 2);
    EXPECT_NE(TNetComponent::GlobalStack(), nullptr);
  }
  EXPECT_EQ(TSocketLibrary::StartupCount(), startups);
  EXPECT_TRUE(TSocketLibrary::SocketLibraryStarted());
}

// After unloading, RequireEntry throws an error naming the function, whose message is the title,
// ": " and the system text for the code. WSAStartup loads the library again and the entry becomes
// usable.
TEST(SocketLibraryTest, EntriesRefuseCallsWhileUnloaded) {
  TSocketLibrary::UnloadSocketLibrary();
  try {
    TSocketLibrary::RequireEntry("sendto");
    FAIL();
  } catch (const ESocketLibraryError& e) {
    EXPECT_EQ(e.ErrorTitle(), "Error on call Winsock2 library function sendto");
    EXPECT_EQ(e.SystemErrorCode(), 10093);
    EXPECT_EQ(e.Message(), e.ErrorTitle() + ": " + e.SystemErrorText());
  }
  EXPECT_EQ(TSocketLibrary::WSAStartup(TSocketLibrary::Version22), 0);
  EXPECT_NO_THROW(TSocketLibrary::RequireEntry("sendto"));
}

// With code 0 there is no system text, so the message is the title alone.
TEST(SocketLibraryTest, ErrorWithCodeZeroIsTheTitleAlone) {
  ESocketLibraryError e("Error on loading Winsock2 library (WS2_32.DLL)", 0);
  EXPECT_EQ(e.Message(), "Error on loading Winsock2 library (WS2_32.DLL)");
  EXPECT_EQ(e.SystemErrorText(), "");
}
