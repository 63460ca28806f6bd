// The proxy handshakes without a network: the requests byte for byte, every
// reply the proxy can give, replies cut into pieces and replies that carry
// the remote host's first bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TranscriptSink.h"
#include "telnet/core/ProxyHandshake.h"

using namespace tn;
using namespace tn::test;

namespace {

// 10.1.1.1 in network order, for any name.
uint32_t FakeResolve(const std::string& host, int& error) {
  // The one name that fails; BadInput expects error 11001 back as "[11001] Host not found".
  if (host == "unknown.invalid") {
    error = 11001;
    return 0;
  }
  error = 0;
  return 0x0101010A;
}

std::string Bytes(const std::string& notation) {
  // Only the first block is used; none of the notations in this file contain "|".
  return Blocks(notation)[0];
}

TProxySettings Settings(int type, const std::string& host = "10.1.1.1",
                        const std::string& user = "", const std::string& password = "") {
  TProxySettings s;
  s.FirewallType = type;
  s.RemoteHost = host;
  s.RemotePort = 23;
  s.User = user;
  s.Password = password;
  return s;
}

// Hands the bytes over as one read from the socket would.
THandshakeResult Feed(TProxyHandshake& h, const std::string& bytes) {
  return h.Received(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(ProxyHandshake, TunnelRequests) {
  TProxyHandshake h;
  // Type 1 is the HTTP CONNECT tunnel: the host name goes out as given, unresolved, and a user
  // adds a Proxy-authorization Basic header.
  EXPECT_EQ(h.Start(Settings(1, "modem.lan"), FakeResolve).Send,
            "CONNECT modem.lan:23 HTTP/1.0\r\n\r\n");
  EXPECT_EQ(h.Start(Settings(1, "10.1.1.1", "Aladdin", "open sesame"), FakeResolve).Send,
            "CONNECT 10.1.1.1:23 HTTP/1.0\r\nProxy-authorization: Basic "
            "QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n");
  // Padding: one input byte gives two "=", two bytes give one, and the empty string gives nothing.
  EXPECT_EQ(TProxyHandshake::Base64("a"), "YQ==");
  EXPECT_EQ(TProxyHandshake::Base64("ab"), "YWI=");
  EXPECT_EQ(TProxyHandshake::Base64(""), "");
}

TEST(ProxyHandshake, TunnelWaitsForTheEmptyLineAndKeepsWhatFollows) {
  struct Case {
    std::vector<std::string> pieces;
    THandshakeOutcome outcome;
    std::string rest_or_failure;
  };
  const std::vector<Case> cases = {
      {{"HTTP/1.0 200 Connection established\r\n", "\r\n"}, THandshakeOutcome::Succeeded, ""},
      {{"HTTP/1.1 200 OK\n\nWelcome"}, THandshakeOutcome::Succeeded, "Welcome"},
      {{"HTTP/1.0 2", "00 OK\r\nVia: x\r\n\r\n\xff\xfd\x01"},
       THandshakeOutcome::Succeeded,
       "\xff\xfd\x01"},
      {{"HTTP/1.0 403 Forbidden\r\n\r\n"},
       THandshakeOutcome::Failed,
       "HTTP/1.0 403 Forbidden\r\n\r\n"},
      {{"HTTP/1.0 407 Proxy"}, THandshakeOutcome::Failed, "HTTP/1.0 407 Proxy"},
      {{"garbage-without-blank"}, THandshakeOutcome::Failed, "garbage-without-blank"},
      {{"X\n\n"}, THandshakeOutcome::Failed, "X\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.pieces[0]));
    TProxyHandshake h;
    h.Start(Settings(1), FakeResolve);
    THandshakeResult r;
    // Every piece but the last must leave the handshake Pending; "HTTP/1.0 2" alone, for example,
    // cannot decide the status.
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      r = Feed(h, c.pieces[i]);
      if (i + 1 < c.pieces.size()) {
        ASSERT_EQ(r.Outcome, THandshakeOutcome::Pending);
      }
    }
    ASSERT_EQ(r.Outcome, c.outcome);
    // A failure carries the whole reply received as its text, as in the 403 case, and "X\n\n"
    // fails though it has its blank line; on success Rest holds only the bytes after the blank
    // line, which belong to the remote host.
    EXPECT_EQ(c.outcome == THandshakeOutcome::Failed ? r.Failure : r.Rest, c.rest_or_failure);
  }
}

TEST(ProxyHandshake, Socks4RequestAndReplies) {
  TProxyHandshake h;
  EXPECT_EQ(h.Start(Settings(2, "10.1.1.1", "fred"), FakeResolve).Send,
            Bytes("{4}{1}{0}{23}{10}{1}{1}{1}fred{0}"));
  struct Case {
    int code;
    THandshakeOutcome outcome;
    std::string text;
  };
  const std::vector<Case> cases = {
      {90, THandshakeOutcome::Succeeded, ""},
      {91, THandshakeOutcome::Failed, "firewall request rejected or failed"},
      {92, THandshakeOutcome::Failed, "firewall request rejected because identd is not available"},
      {93, THandshakeOutcome::Failed,
       "firewall request rejected because identd reports different user"},
      {17, THandshakeOutcome::Failed, "unknown firewall error: 17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TProxyHandshake p;
    p.Start(Settings(2), FakeResolve);
    // Version 0, the code, port 23 and three of the four address bytes.
    std::string reply = Bytes("{0}{" + std::to_string(c.code) + "}{0}{23}{10}{1}{1}");
    ASSERT_EQ(Feed(p, reply).Outcome, THandshakeOutcome::Pending);  // 7 of 8 bytes
    // The eighth byte arrives together with "greeting", which on success must come back as Rest.
    THandshakeResult r = Feed(p, Bytes("{1}greeting"));
    ASSERT_EQ(r.Outcome, c.outcome);
    // Failure is compared in every case, so a success must leave it empty.
    EXPECT_EQ(r.Failure, c.text);
    if (c.outcome == THandshakeOutcome::Succeeded) {
      EXPECT_EQ(r.Rest, "greeting");
    }
  }
}

TEST(ProxyHandshake, Socks5NoAuthentication) {
  TProxyHandshake h;
  // Type 3 is SOCKS5; without a user only method 0, no authentication, is offered.
  EXPECT_EQ(h.Start(Settings(3), FakeResolve).Send, Bytes("{5}{1}{0}"));
  THandshakeResult r = Feed(h, Bytes("{5}{0}"));
  EXPECT_EQ(r.Send, Bytes("{5}{1}{0}{1}{10}{1}{1}{1}{0}{23}"));
  // The 10-byte reply is split 6 and 4, so its end arrives together with the remote host's IAC DO
  // 1.
  EXPECT_EQ(Feed(h, Bytes("{5}{0}{0}{1}{127}{0}")).Outcome, THandshakeOutcome::Pending);
  r = Feed(h, Bytes("{0}{1}{4}{0}{IAC}{DO}{1}"));
  ASSERT_EQ(r.Outcome, THandshakeOutcome::Succeeded);
  EXPECT_EQ(r.Rest, Bytes("{IAC}{DO}{1}"));
}

TEST(ProxyHandshake, Socks5NameIsSentWhenItStartsWithStar) {
  TProxyHandshake h;
  h.Start(Settings(3, "*modem.lan"), FakeResolve);
  // A leading "*" sends the host as a name, address type 3, with its length 9 and without the
  // star, instead of resolving it.
  EXPECT_EQ(Feed(h, Bytes("{5}{0}")).Send, Bytes("{5}{1}{0}{3}{9}modem.lan{0}{23}"));
}

TEST(ProxyHandshake, Socks5UserPassword) {
  TProxyHandshake h;
  // With a user, methods 0 and 2 (user and password) are both offered.
  EXPECT_EQ(h.Start(Settings(3, "10.1.1.1", "joe", "pw"), FakeResolve).Send, Bytes("{5}{2}{0}{2}"));
  // The proxy picks 2, so the subnegotiation follows: version 1, length 3 "joe", length 2 "pw";
  // its status 0 then releases the connect request.
  EXPECT_EQ(Feed(h, Bytes("{5}{2}")).Send, Bytes("{1}{3}joe{2}pw"));
  EXPECT_EQ(Feed(h, Bytes("{1}{0}")).Send, Bytes("{5}{1}{0}{1}{10}{1}{1}{1}{0}{23}"));
  EXPECT_EQ(Feed(h, Bytes("{5}{0}{0}{1}{0}{0}{0}{0}{0}{0}")).Outcome, THandshakeOutcome::Succeeded);
}

TEST(ProxyHandshake, Socks5Failures) {
  struct Case {
    const char* name;
    std::string user;
    std::vector<std::string> replies;
    std::string text;
  };
  std::vector<Case> cases = {
      {"no method", "", {"{5}{255}"}, "no acceptable firewall authentication methods"},
      {"odd method", "", {"{5}{1}"}, "unknown firewall authentication method"},
      {"auth refused", "joe", {"{5}{2}", "{1}{1}"}, "firewall authentication failed: 1"},
      {"unknown reply",
       "",
       {"{5}{0}", "{5}{9}{0}{1}{0}{0}{0}{0}{0}{0}"},
       "unknown firewall error: 9"},
  };
  const char* kTexts[] = {"general SOCKS server failure", "connection not allowed by ruleset",
                          "network unreachable",          "host unreachable",
                          "connection refused",           "TTL expired",
                          "command not supported",        "address type not supported"};
  // Reply codes 1 to 8 each have their own wording; kTexts is indexed by code minus 1.
  for (int code = 1; code <= 8; ++code)
    cases.push_back({kTexts[code - 1],
                     "",
                     {"{5}{0}", "{5}{" + std::to_string(code) + "}{0}{1}{0}{0}{0}{0}{0}{0}"},
                     kTexts[code - 1]});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProxyHandshake h;
    // A password is set only together with a user, so only the "auth refused" case offers method 2
    // and gets the subnegotiation.
    h.Start(Settings(3, "10.1.1.1", c.user, c.user.empty() ? "" : "pw"), FakeResolve);
    THandshakeResult r;
    for (const std::string& reply : c.replies) r = Feed(h, Bytes(reply));
    ASSERT_EQ(r.Outcome, THandshakeOutcome::Failed);
    EXPECT_EQ(r.Failure, c.text);
  }
}

TEST(ProxyHandshake, Socks5ReplyLengthFollowsTheAddressType) {
  // A name (type 3) or IPv6 (type 4) bound address is longer than 10 bytes;
  // what follows it is the remote host's.
  struct Case {
    std::string reply;
    std::string rest;
  };
  const std::vector<Case> cases = {
      {"{5}{0}{0}{3}{4}host{0}{80}hi", "hi"},
      {"{5}{0}{0}{4}{0}{0}{0}{0}{0}{0}{0}{0}{0}{0}{0}{0}{0}{0}{0}{1}{0}{80}hi", "hi"},
  };
  for (const Case& c : cases) {
    TProxyHandshake h;
    h.Start(Settings(3), FakeResolve);
    Feed(h, Bytes("{5}{0}"));
    std::string reply = Bytes(c.reply);
    // The name reply is 11 bytes (4 header, a length byte, "host", 2 port), the IPv6 one 22;
    // feeding all but the last byte singly shows the handshake does not end at the tenth byte.
    size_t last = reply.size() - 3;  // the reply's last byte and "hi" come together
    for (size_t i = 0; i < last; ++i)
      ASSERT_EQ(Feed(h, reply.substr(i, 1)).Outcome, THandshakeOutcome::Pending) << i;
    THandshakeResult r = Feed(h, reply.substr(last));
    ASSERT_EQ(r.Outcome, THandshakeOutcome::Succeeded) << Show(reply);
    EXPECT_EQ(r.Rest, c.rest);
  }
}

TEST(ProxyHandshake, BadInput) {
  TProxyHandshake h;
  // A resolution failure ends the SOCKS4 handshake in Start itself, the resolver's code turned
  // into its result text.
  THandshakeResult r = h.Start(Settings(2, "unknown.invalid"), FakeResolve);
  EXPECT_EQ(r.Outcome, THandshakeOutcome::Failed);
  EXPECT_EQ(r.Failure, "[11001] Host not found");

  // The same object is started again; the tunnel then holds 17 bytes with no blank line yet.
  h.Start(Settings(1), FakeResolve);
  EXPECT_EQ(Feed(h, "HTTP/1.0 200 OK\r\n").Outcome, THandshakeOutcome::Pending);
  // kMaxReply more bytes take the buffered reply past the limit.
  r = Feed(h, std::string(TProxyHandshake::kMaxReply, 'h'));
  EXPECT_EQ(r.Outcome, THandshakeOutcome::Failed);
  EXPECT_EQ(r.Failure, "firewall reply too long");

  h.Start(Settings(3), FakeResolve);
  Feed(h, Bytes("{5}"));
  // The proxy closing while a SOCKS5 reply is half read fails the handshake.
  r = h.Closed();
  EXPECT_EQ(r.Outcome, THandshakeOutcome::Failed);
  EXPECT_EQ(r.Failure, "firewall closed the connection during the handshake");
  EXPECT_EQ(h.Closed().Outcome, THandshakeOutcome::Pending);  // over: nothing more
}

}  // namespace
