// The Telnet client against real Debian peers started by the tests on
// loopback: inetutils telnetd (one per connection under socat), dante-server
// for SOCKS 4 and 5, tinyproxy for HTTP CONNECT.
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "../../telnet/ScriptedServer.h"
#include "../../telnet/TelnetFixture.h"
#include "PeerProcess.h"
#include "telnet/core/TelnetParser.h"

using namespace tn;
using namespace tn::test;

namespace {

// Adds a temporary folder and at most one running peer to the Telnet fixture.
class TelnetPeers : public TelnetFixture {
 protected:
  void SetUp() override {
    TelnetFixture::SetUp();
    dir_ = TPeerProcess::MakeTempDir();
    // Every helper writes into this folder, so the test stops if it could not be made.
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    // The peer goes first, so its process group has stopped before the folder is removed.
    peer_.reset();
    TelnetFixture::TearDown();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing.
    std::filesystem::remove_all(dir_, ignored);
  }

  // socat accepts on 127.0.0.1:port and runs telnetd for each connection; the
  // login program is a script that prints the greeting.
  uint16_t StartTelnetd(const std::string& greeting) {
    std::string script = dir_ + "/greeting.sh";
    // The greeting is placed inside single quotes and used as the printf format, so it must not
    // contain a quote or %. The sleep keeps the session open after the greeting.
    TPeerProcess::WriteFile(script, "#!/bin/sh\nprintf '" + greeting + "\\r\\n'\nsleep 5\n", true);
    uint16_t port = TPeerProcess::FreePort();
    peer_ = std::make_unique<TPeerProcess>(
        std::vector<std::string>{
            "/usr/bin/socat",
            "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork",
            "EXEC:/usr/sbin/telnetd -h -E " + script},
        dir_ + "/socat.log");
    // 0 means nothing listened within WaitListening's default 5 s, and the tests assert against
    // it.
    return peer_->WaitListening(port) ? port : 0;
  }

  uint16_t StartDanted() {
    uint16_t port = TPeerProcess::FreePort();
    // Dante listens on the chosen port without authentication and passes only connections from
    // loopback to loopback.
    TPeerProcess::WriteFile(
        dir_ + "/danted.conf",
        "logoutput: " + dir_ +
            "/danted.log\n"
            "internal: 127.0.0.1 port = " +
            std::to_string(port) +
            "\n"
            "external: 127.0.0.1\n"
            "socksmethod: none\n"
            "clientmethod: none\n"
            "user.privileged: root\n"
            "user.unprivileged: nobody\n"
            "client pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n"
            "socks pass {\n  from: 127.0.0.0/8 to: 127.0.0.0/8\n  protocol: tcp\n}\n");
    peer_ = std::make_unique<TPeerProcess>(
        std::vector<std::string>{"/usr/sbin/danted", "-f", dir_ + "/danted.conf", "-p",
                                 dir_ + "/danted.pid"},
        dir_ + "/danted.out");
    return peer_->WaitListening(port) ? port : 0;
  }

  uint16_t StartTinyproxy() {
    uint16_t port = TPeerProcess::FreePort();
    TPeerProcess::WriteFile(dir_ + "/tinyproxy.conf",
                            "Port " + std::to_string(port) +
                                "\nListen 127.0.0.1\nTimeout 60\nMaxClients 10\n"
                                "Allow 127.0.0.1\nLogLevel Info\n");
    peer_ = std::make_unique<TPeerProcess>(
        std::vector<std::string>{"/usr/bin/tinyproxy", "-d", "-c", dir_ + "/tinyproxy.conf"},
        dir_ + "/tinyproxy.log");
    // Like the other starters, it returns 0 if the proxy never listens.
    return peer_->WaitListening(port) ? port : 0;
  }

  // The next Connect goes through this proxy.
  void UseProxy(TTelnetFirewallTypes type, uint16_t port) {
    Telnet->SetFirewallType(type);
    Telnet->SetFirewallHost("127.0.0.1");
    Telnet->SetFirewallPort(port);
  }

  std::string dir_;
  std::unique_ptr<TPeerProcess> peer_;
};

// True only for a non-empty list in which every event starts with "Do " or "Will ": {"Do 24",
// "Will 1"} passes, while an empty list or one with a data event fails.
bool OnlyOptions(const std::vector<std::string>& events) {
  for (const auto& e : events)
    if (e.rfind("Do ", 0) != 0 && e.rfind("Will ", 0) != 0) return false;
  return !events.empty();
}

TEST_F(TelnetPeers, TelnetdWaitsForAnswersToItsOptions) {
  if (!TPeerProcess::Installed("/usr/sbin/telnetd")) GTEST_SKIP() << "inetutils-telnetd missing";
  uint16_t port = StartTelnetd("Welcome to Hollin B07");
  ASSERT_NE(port, 0);
  // What the server sends to a client that answers nothing, read raw.
  std::string raw = TPeerProcess::ReadFor(port, 800);
  TTranscriptSink wire;
  TTelnetParser parser(wire);
  std::vector<uint8_t> bytes(raw.begin(), raw.end());
  // The extra zero keeps data() valid when nothing came, while only raw.size() bytes are parsed.
  bytes.push_back(0);
  parser.Parse(bytes.data(), raw.size());
  ASSERT_TRUE(OnlyOptions(wire.Events)) << Show(raw);

  Telnet->SetRemotePort(port);
  Telnet->Connect("127.0.0.1");
  // Clears events after Connect, so only events from the pumping are compared.
  Events.clear();
  // A predicate that never holds makes PumpUntil run the full 800 ms.
  PumpUntil([] { return false; }, 800);
  // The same requests, as Do/Will events in the order they were sent, and no
  // greeting while they stay unanswered.
  EXPECT_EQ(Events, wire.Events);
  // With its requests unanswered, telnetd never runs the greeting script.
  EXPECT_TRUE(Received.empty());
  Telnet->Disconnect();
}

TEST_F(TelnetPeers, AnsweredTelnetdSendsItsGreeting) {
  if (!TPeerProcess::Installed("/usr/sbin/telnetd")) GTEST_SKIP() << "inetutils-telnetd missing";
  uint16_t port = StartTelnetd("Welcome to Hollin B07");
  ASSERT_NE(port, 0);
  std::vector<std::string> answered;
  // Refuses every option, WONT for each DO and DONT for each WILL, so negotiation ends and the
  // login program runs.
  Telnet->OnDo = [&](fw::TComponent*, int option) {
    answered.push_back("Do " + std::to_string(option));
    Telnet->SetRequestWont(option);
  };
  Telnet->OnWill = [&](fw::TComponent*, int option) {
    answered.push_back("Will " + std::to_string(option));
    Telnet->SetRequestDont(option);
  };
  Telnet->SetRemotePort(port);
  Telnet->Connect("127.0.0.1");
  ASSERT_TRUE(
      PumpUntil([&] { return Received.find("Welcome to Hollin B07") != std::string::npos; }));
  EXPECT_TRUE(OnlyOptions(answered));
  // The requests came as events in the order the server sent them: WILLs of
  // its own options first, then the DOs it asks of us.
  EXPECT_EQ(answered.front().rfind("Will ", 0), 0u) << ::testing::PrintToString(answered);
  Telnet->Disconnect();
  EXPECT_TRUE(Has("Disconnected 0 OK"));
}

TEST_F(TelnetPeers, TelnetdProbeAsTheWizardDoesIt) {
  // The wizard answers nothing and reads once after two seconds: the bytes it
  // sees are option requests only, stripped from DataIn.
  if (!TPeerProcess::Installed("/usr/sbin/telnetd")) GTEST_SKIP() << "inetutils-telnetd missing";
  uint16_t port = StartTelnetd("Welcome to Hollin");
  ASSERT_NE(port, 0);
  Telnet->SetRemotePort(port);
  Telnet->Connect("127.0.0.1");
  // The thread sleeps without pumping, so nothing read from the socket is delivered before
  // Disconnect.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // After the clear, only what Disconnect reports remains.
  Events.clear();
  Telnet->Disconnect();
  EXPECT_EQ(Events.back(), "Disconnected 0 OK");
  EXPECT_EQ(Received, "");
}

TEST_F(TelnetPeers, SocksThroughDante) {
  if (!TPeerProcess::Installed("/usr/sbin/danted")) GTEST_SKIP() << "dante-server missing";
  uint16_t proxy = StartDanted();
  ASSERT_NE(proxy, 0);
  struct Case {
    TTelnetFirewallTypes type;
    std::string host;
  };
  // SOCKS 4 and 5 with an address, and SOCKS 5 with the host string as written.
  for (const Case& c :
       {Case{fwSOCKS4, "127.0.0.1"}, Case{fwSOCKS5, "127.0.0.1"}, Case{fwSOCKS5, "*localhost"}}) {
    SCOPED_TRACE(c.host + " type " + std::to_string(c.type));
    // Events and data would otherwise build up across cases.
    Events.clear();
    Received.clear();
    // One scripted session per case: a greeting, then pong once ping arrives, then a pause that
    // keeps the link open until the client disconnects.
    TScriptedServer modem([](TPeer& p) {
      p.Send("Welcome to Hollin\r\n");
      p.ReceiveUntil("ping");
      p.Send("pong");
      p.Pause(300);
    });
    UseProxy(c.type, proxy);
    Telnet->SetRemotePort(modem.Port());
    Telnet->Connect(c.host);
    EXPECT_TRUE(Telnet->ConnectionActive());
    ASSERT_TRUE(PumpUntil([&] { return Received == "Welcome to Hollin\r\n"; }));
    Telnet->Send("ping");
    ASSERT_TRUE(PumpUntil([&] { return Received.ends_with("pong"); }));
    Telnet->Disconnect();
    // The proxy's status comes before any other event of the connection.
    EXPECT_EQ(Events.front(), "Status Firewall connection complete. 0 OK");
    EXPECT_TRUE(Has("Connected 0 OK"));
    // Waits for the scripted server before the next case starts another.
    modem.Join();
  }
}

TEST_F(TelnetPeers, DanteRefusesAnUnreachableTarget) {
  if (!TPeerProcess::Installed("/usr/sbin/danted")) GTEST_SKIP() << "dante-server missing";
  uint16_t proxy = StartDanted();
  ASSERT_NE(proxy, 0);
  UseProxy(fwSOCKS5, proxy);
  // Nothing listens on the target, so the proxy's own reply decides the error.
  Telnet->SetRemotePort(TScriptedServer::ClosedPort());
  std::string message;
  EXPECT_EQ(ErrorCode([&] { Telnet->Connect("127.0.0.1"); }, &message), 118);
  // SOCKS 5 reports the refusal itself; SOCKS 4 below yields only the general rejection text.
  EXPECT_EQ(message, "118: connection refused");
  UseProxy(fwSOCKS4, proxy);
  EXPECT_EQ(ErrorCode([&] { Telnet->Connect("127.0.0.1"); }, &message), 118);
  EXPECT_EQ(message, "118: firewall request rejected or failed");
}

TEST_F(TelnetPeers, TunnelThroughTinyproxy) {
  if (!TPeerProcess::Installed("/usr/bin/tinyproxy")) GTEST_SKIP() << "tinyproxy missing";
  uint16_t proxy = StartTinyproxy();
  ASSERT_NE(proxy, 0);
  TScriptedServer modem([](TPeer& p) {
    p.Send("Welcome to Hollin\r\n");
    p.Pause(500);
  });
  // fwTunnel sends an HTTP CONNECT through tinyproxy.
  UseProxy(fwTunnel, proxy);
  Telnet->SetRemotePort(modem.Port());
  Telnet->Connect("127.0.0.1");
  EXPECT_TRUE(Telnet->ConnectionActive());
  ASSERT_TRUE(PumpUntil([&] { return Received == "Welcome to Hollin\r\n"; }));
  Telnet->Disconnect();
  modem.Join();

  // A target tinyproxy cannot reach: its error status is the failure text.
  Events.clear();
  Telnet->SetRemotePort(TScriptedServer::ClosedPort());
  std::string message;
  EXPECT_EQ(ErrorCode([&] { Telnet->Connect("127.0.0.1"); }, &message), 118);
  // The message starts with the proxy's status line, an HTTP/1.0 5xx status.
  EXPECT_EQ(message.rfind("118: HTTP/1.0 5", 0), 0u) << message;
}

}  // namespace
