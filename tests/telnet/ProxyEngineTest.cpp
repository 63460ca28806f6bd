// The handshakes inside the engine, against scripted fake proxies on
// loopback: every refusal reaches Error and Connected with 118 and makes
// Connect raise; bytes after a successful reply reach DataIn.
#include "ScriptedServer.h"
#include "TelnetFixture.h"

using namespace tn;
using namespace tn::test;

namespace {

using Lines = std::vector<std::string>;

// Fixture that routes the component through a firewall on loopback; each test supplies the proxy
// type and the port of its scripted proxy.
class ProxyEngine : public TelnetFixture {
 protected:
  void UseProxy(TTelnetFirewallTypes type, uint16_t port) {
    Telnet->SetFirewallType(type);
    Telnet->SetFirewallHost("127.0.0.1");
    Telnet->SetFirewallPort(port);
  }
};

// Turns one brace-notation string into raw bytes by taking the first block Blocks returns; every
// reply and request in this file is a single block.
std::string B(const std::string& notation) {
  return Blocks(notation)[0];
}

TEST_F(ProxyEngine, RefusalsAreReportedWith118) {
  struct Case {
    TTelnetFirewallTypes type;
    std::string user;
    std::vector<std::string> replies;  // each sent after the next request arrived
    std::string text;
  };
  // Each case lists the proxy's replies in order and the text that must follow "118: " in the
  // raised message and in the Error and Connected events. The two-reply SOCKS5 rows accept the
  // method negotiation first, so the refusal comes from the second step. The last row sends one
  // byte of a reply and then closes, which must read as a close during the handshake.
  const std::vector<Case> cases = {
      {fwSOCKS4, "", {"{0}{91}{0}{0}{0}{0}{0}{0}"}, "firewall request rejected or failed"},
      {fwSOCKS4,
       "",
       {"{0}{92}{0}{0}{0}{0}{0}{0}"},
       "firewall request rejected because identd is not available"},
      {fwSOCKS4,
       "",
       {"{0}{93}{0}{0}{0}{0}{0}{0}"},
       "firewall request rejected because identd reports different user"},
      {fwSOCKS4, "", {"{0}{1}{0}{0}{0}{0}{0}{0}"}, "unknown firewall error: 1"},
      {fwSOCKS5, "", {"{5}{255}"}, "no acceptable firewall authentication methods"},
      {fwSOCKS5, "", {"{5}{128}"}, "unknown firewall authentication method"},
      {fwSOCKS5, "joe", {"{5}{2}", "{1}{5}"}, "firewall authentication failed: 5"},
      {fwSOCKS5, "", {"{5}{0}", "{5}{5}{0}{1}{0}{0}{0}{0}{0}{0}"}, "connection refused"},
      {fwSOCKS5, "", {"{5}{0}", "{5}{8}{0}{1}{0}{0}{0}{0}{0}{0}"}, "address type not supported"},
      {fwSOCKS5, "", {"{5}{0}", "{5}{77}{0}{1}{0}{0}{0}{0}{0}{0}"}, "unknown firewall error: 77"},
      {fwTunnel, "", {"HTTP/1.0 403 Forbidden\r\n\r\n"}, "HTTP/1.0 403 Forbidden\r\n\r\n"},
      {fwSOCKS5, "", {"{5}"}, "firewall closed the connection during the handshake"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Events from the previous case are cleared so that Has and Events.front only see this case.
    Events.clear();
    ErrorCount = 0;
    // For each reply the script waits for at least one byte of the request, pauses so the rest of
    // it arrives, then answers. The closing pause keeps the socket open, so the refusal comes from
    // the reply and not from a close.
    TScriptedServer proxy([&](TPeer& p) {
      for (const std::string& reply : c.replies) {
        p.Receive(1, 2000);
        p.Pause(30);  // the whole request is in
        p.Send(B(reply));
      }
      p.Pause(50);
    });
    UseProxy(c.type, proxy.Port());
    Telnet->SetFirewallUser(c.user);
    // A password is set only when there is a user, so only the "joe" case has credentials to
    // offer.
    Telnet->SetFirewallPassword(c.user.empty() ? "" : "secret");
    std::string message;
    EXPECT_EQ(ErrorCode([&] { Telnet->Connect("10.1.1.1"); }, &message), 118);
    EXPECT_EQ(message, "118: " + c.text);
    EXPECT_TRUE(Has("Error 118 " + c.text));
    EXPECT_TRUE(Has("Connected 118 " + c.text));
    // The TCP connect to the proxy succeeded, so its status with code 0 comes first, before any
    // refusal.
    EXPECT_EQ(Events.front(), "Status Firewall connection complete. 0 OK");
    EXPECT_FALSE(Telnet->ConnectionActive());
    // Joins this case's script thread before the next case builds a new server.
    proxy.Join();
  }
}

// The final reply in each case carries telnet bytes after the proxy's own answer: IAC DO 1 and the
// text "hi". The engine must split them off, so "Do 1" and "DataIn hi" follow Connected and
// nothing of the proxy reply appears as data.
TEST_F(ProxyEngine, BytesAfterTheReplyAreTelnetData) {
  struct Case {
    TTelnetFirewallTypes type;
    std::vector<std::string> replies;
  };
  const std::vector<Case> cases = {
      {fwSOCKS4, {"{0}{90}{0}{0}{0}{0}{0}{0}{IAC}{DO}{1}hi"}},
      {fwSOCKS5, {"{5}{0}", "{5}{0}{0}{1}{0}{0}{0}{0}{0}{0}{IAC}{DO}{1}hi"}},
      {fwTunnel, {"HTTP/1.0 200 Connection established\r\n\r\n{IAC}{DO}{1}hi"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Events.clear();
    ErrorCount = 0;
    Received.clear();
    TScriptedServer proxy([&](TPeer& p) {
      for (const std::string& reply : c.replies) {
        p.Receive(1, 2000);
        p.Pause(30);
        p.Send(B(reply));
      }
      // A longer pause than in the refusal test keeps the proxy up while the client pumps for the
      // data and disconnects.
      p.Pause(300);
    });
    UseProxy(c.type, proxy.Port());
    Telnet->Connect("10.1.1.1");
    EXPECT_TRUE(Telnet->ConnectionActive());
    ASSERT_TRUE(PumpUntil([&] { return Received == "hi"; }));
    // The firewall status comes before the remote host status and before Connected: the handshake
    // ends before the telnet connection is reported.
    EXPECT_EQ(Events, (Lines{"Status Firewall connection complete. 0 OK",
                             "Status Remote host connection complete. 0 OK", "Connected 0 OK",
                             "Do 1", "DataIn hi"}));
    Telnet->Disconnect();
    // A disconnect made through a proxy is reported as the firewall host disconnecting.
    EXPECT_TRUE(Has("Status Firewall host disconnected. 0 OK"));
    proxy.Join();
  }
}

// Three failures before any handshake. A refused TCP connect to the proxy gives 10061 with a
// firewall status and Connected. An empty firewall host gives 102. A zero firewall port gives 116.
TEST_F(ProxyEngine, UnreachableProxy) {
  UseProxy(fwSOCKS4, TScriptedServer::ClosedPort());
  std::string message;
  EXPECT_EQ(ErrorCode([&] { Telnet->Connect("10.1.1.1"); }, &message), 10061);
  EXPECT_EQ(message, "10061: [10061] Connection refused");
  EXPECT_EQ(Events, (Lines{"Status Firewall connection failed. 10061 [10061] Connection refused",
                           "Connected 10061 [10061] Connection refused"}));
  Telnet->SetFirewallHost("");
  EXPECT_EQ(ErrorCode([&] { Telnet->Connect("10.1.1.1"); }, &message), 102);
  EXPECT_EQ(message, "102: The FirewallHost address is invalid (0.0.0.0).");
  UseProxy(fwSOCKS4, 0);
  EXPECT_EQ(ErrorCode([&] { Telnet->Connect("10.1.1.1"); }, &message), 116);
  EXPECT_EQ(message, "116: The FirewallPort is invalid (0).");
}

TEST_F(ProxyEngine, SilentProxyEndsAtTheTimeout) {
  // The request is a send, which arms the deadline: a proxy that never
  // answers cannot keep Connect waiting longer than Timeout.
  TScriptedServer proxy([](TPeer& p) {
    // Reads only the first 3 bytes of the SOCKS5 greeting and then stays silent for 4.5 s, well
    // past the 1 s Timeout.
    p.Receive(3, 3000);
    p.Pause(4500);
  });
  UseProxy(fwSOCKS5, proxy.Port());
  Telnet->SetTimeout(1);
  uint32_t start = fw::TApplication::GetTickCount();
  std::string message;
  EXPECT_EQ(ErrorCode([&] { Telnet->Connect("10.1.1.1"); }, &message), 301);
  EXPECT_EQ(message, "301: Interrupted.");
  uint32_t waited = fw::TApplication::GetTickCount() - start;
  // 900 to 4000 ms: close to the one-second Timeout, and well before the proxy's 4.5 s of silence
  // ends.
  EXPECT_GE(waited, 900u);
  EXPECT_LT(waited, 4000u);
  EXPECT_FALSE(Telnet->ConnectionActive());
}

// Records each request the proxy hears, reading exactly the expected length per step. A request
// with the wrong length therefore shifts bytes into the following step and shows up as a mismatch
// there.
TEST_F(ProxyEngine, RequestsOnTheWire) {
  struct Case {
    TTelnetFirewallTypes type;
    std::string host, user, password;
    std::vector<std::string> expected;  // request, then each next request
    std::vector<std::string> replies;
  };
  const std::vector<Case> cases = {
      {fwTunnel,
       "modem.lan",
       "",
       "",
       {"CONNECT modem.lan:23 HTTP/1.0\r\n\r\n"},
       {"HTTP/1.0 200 OK\r\n\r\n"}},
      {fwSOCKS4,
       "10.1.1.1",
       "fred",
       "",
       {"{4}{1}{0}{23}{10}{1}{1}{1}fred{0}"},
       {"{0}{90}{0}{0}{0}{0}{0}{0}"}},
      {fwSOCKS5,
       "*modem.lan",
       "u",
       "p",
       {"{5}{2}{0}{2}", "{1}{1}u{1}p", "{5}{1}{0}{3}{9}modem.lan{0}{23}"},
       {"{5}{2}", "{1}{0}", "{5}{0}{0}{1}{0}{0}{0}{0}{0}{0}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    std::vector<std::string> heard;
    TScriptedServer proxy([&](TPeer& p) {
      for (size_t i = 0; i < c.replies.size(); ++i) {
        // If fewer bytes arrive within Receive's default 3 s, heard holds the short request and
        // the comparison shows the difference.
        heard.push_back(p.Receive(B(c.expected[i]).size()));
        p.Send(B(c.replies[i]));
      }
      p.Pause(200);
    });
    UseProxy(c.type, proxy.Port());
    Telnet->SetFirewallUser(c.user);
    Telnet->SetFirewallPassword(c.password);
    Telnet->Connect(c.host);
    EXPECT_EQ(Telnet->RemoteHost(), c.host);  // kept as written behind a proxy
    Telnet->Disconnect();
    proxy.Join();
    // The script pushes one entry per reply, so each case must list as many requests as replies.
    ASSERT_EQ(heard.size(), c.expected.size());
    for (size_t i = 0; i < heard.size(); ++i) EXPECT_EQ(Show(heard[i]), Show(B(c.expected[i])));
  }
}

}  // namespace
