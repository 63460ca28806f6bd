// The component and its engine against scripted servers on loopback: what the
// wizard's probe relies on (Connect, a pause without messages, Disconnect), the
// event order, the error codes and texts, and the re-entry rules.
#include <chrono>
#include <thread>

#include "ScriptedServer.h"
#include "TelnetFixture.h"
#include "telnet/engine/EngineApi.h"
#include "telnet/engine/EngineLoader.h"
#include "telnet/engine/TelnetEngine.h"

using namespace tn;
using namespace tn::test;

namespace {

using Lines = std::vector<std::string>;

// The last two events of every orderly close: the remote-host status, then Disconnected.
const std::string kRemoteClosed = "Status Remote host disconnected. 0 OK";
const std::string kDisconnected = "Disconnected 0 OK";

// Blocks the thread without dispatching any messages, so no socket notification is handled during
// the pause. Whatever arrived must come out of Disconnect itself.
void SleepWithoutMessages(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class TelnetComponent : public TelnetFixture {
 protected:
  // Under Wine, beside other Wine programs, a connect to loopback has taken
  // 5-8 s to reach the listener: the probes' servers wait this long for it.
  static constexpr int kSlowConnectMs = 30000;
  // Connect, pause without dispatching anything, Disconnect: the probe.
  void Probe(uint16_t port, int pause_ms = 300) {
    Telnet->SetRemotePort(port);
    Telnet->Connect("127.0.0.1");
    SleepWithoutMessages(pause_ms);
    Telnet->Disconnect();
  }
};

// Besides the defaults, checks that the firewall port follows the firewall type: 1080 for SOCKS5,
// and back to 80 for none.
TEST_F(TelnetComponent, ConstructionDefaults) {
  EXPECT_EQ(Telnet->FirewallPort(), 80);
  EXPECT_TRUE(Telnet->Linger());
  EXPECT_EQ(Telnet->Timeout(), 0);
  EXPECT_EQ(Telnet->FirewallType(), fwNone);
  EXPECT_FALSE(Telnet->KeepAlive());
  EXPECT_FALSE(Telnet->Transparent());
  EXPECT_EQ(Telnet->RemoteHost(), "");
  EXPECT_EQ(Telnet->RemotePort(), 23);
  Telnet->SetFirewallType(fwSOCKS5);
  EXPECT_EQ(Telnet->FirewallPort(), 1080);
  Telnet->SetFirewallType(fwNone);
  EXPECT_EQ(Telnet->FirewallPort(), 80);
  Telnet->SetTimeout(7);
  EXPECT_EQ(Telnet->Timeout(), 7);
}

// Each server keeps its socket open for 800 ms, longer than the 300 ms probe, so the client
// disconnects first. All data, option events and close events then come out of Disconnect in
// order. "two sends" shows two sends merged into one DataIn. "sequences around" shows data split
// around each option, with IAC IAC delivered as a single 0xff byte. kRemoteClosed is reported even
// when the client closes.
TEST_F(TelnetComponent, ProbeGreetingCases) {
  struct Case {
    const char* name;
    TScriptedServer::TScript script;
    Lines events;
  };
  const std::vector<Case> cases = {
      {"one receive",
       [](TPeer& p) {
         p.Send("Welcome to Hollin\r\n");
         p.Pause(800);
       },
       {"Status Remote host connection complete. 0 OK", "Connected 0 OK",
        "DataIn Welcome to Hollin\\x0d\\x0a", kRemoteClosed, kDisconnected}},
      {"two sends",
       [](TPeer& p) {
         p.Send("Welcome to ");
         p.Pause(50);
         p.Send("Hollin B07");
         p.Pause(800);
       },
       {"Status Remote host connection complete. 0 OK", "Connected 0 OK",
        "DataIn Welcome to Hollin B07", kRemoteClosed, kDisconnected}},
      {"sequences around",
       [](TPeer& p) {
         p.Send(Blocks("{IAC}{DO}{24}Welcome{IAC}{WILL}{1}{IAC}{IAC}!")[0]);
         p.Pause(800);
       },
       {"Status Remote host connection complete. 0 OK", "Connected 0 OK", "Do 24", "DataIn Welcome",
        "Will 1", "DataIn \\xff", "DataIn !", kRemoteClosed, kDisconnected}},
      {"peer closes first",
       [](TPeer& p) {
         p.Send("bye");
         p.Close();
       },
       {"Status Remote host connection complete. 0 OK", "Connected 0 OK", "DataIn bye",
        kRemoteClosed, kDisconnected}},
      {"nothing sent",
       [](TPeer& p) { p.Pause(800); },
       {"Status Remote host connection complete. 0 OK", "Connected 0 OK", kRemoteClosed,
        kDisconnected}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Events.clear();
    // The long accept timeout lets a slow loopback connect still reach the script.
    TScriptedServer server(c.script, kSlowConnectMs);
    Probe(server.Port());
    EXPECT_EQ(Events, c.events);
    EXPECT_FALSE(Telnet->ConnectionActive());
  }
}

// 6000 bytes with a NUL at every 100th position are sent, but only the first 2048 arrive, in one
// DataIn, with the NULs kept. 2048 is also the MaxLineLength that Settings reads by default.
TEST_F(TelnetComponent, DisconnectAfterPauseDeliversOneReceive) {
  std::string flood(6000, 'a');
  for (size_t i = 0; i < flood.size(); i += 100) flood[i] = '\0';  // NUL bytes are data
  TScriptedServer server(
      [&](TPeer& p) {
        p.Send(flood);
        p.Pause(800);
      },
      kSlowConnectMs);
  RecordData = false;
  Probe(server.Port());
  EXPECT_EQ(Received, flood.substr(0, 2048));
  EXPECT_EQ(DataInCount, 1);
}

TEST_F(TelnetComponent, ConnectFailures) {
  std::string message;
  // An empty host raises 102 without any event: afterwards Events holds only the refused connect's
  // Connected.
  EXPECT_EQ(ErrorCode([&] { Telnet->Connect(""); }, &message), 102);
  EXPECT_EQ(message, "102: The RemoteHost address is invalid (0.0.0.0).");

  Telnet->SetRemotePort(TScriptedServer::ClosedPort());
  EXPECT_EQ(ErrorCode([&] { Telnet->Connect("127.0.0.1"); }, &message), 10061);
  EXPECT_EQ(message, "10061: [10061] Connection refused");
  EXPECT_EQ(Events, (Lines{"Connected 10061 [10061] Connection refused"}));

  Telnet->SetRemotePort(0);
  EXPECT_EQ(ErrorCode([&] { Telnet->Connect("127.0.0.1"); }, &message), 116);
  EXPECT_EQ(message, "116: RemotePort can't be zero. Please specify a valid service port number.");

  // Send without a connection fails with the socket-style 10057, and an unknown Config key raises
  // -1.
  EXPECT_EQ(ErrorCode([&] { Telnet->Send("x"); }, &message), 10057);
  EXPECT_EQ(message, "10057: [10057] Socket is not connected");
  EXPECT_EQ(ErrorCode([&] { Telnet->Config("NoSuchSetting"); }, &message), -1);
  EXPECT_EQ(message, "-1: Unknown config setting.");
}

// While a connect is in progress, each change is refused with its own code. Connect to a host
// reports the RemoteHost (101). With the firewall type set to tunnel, the same call reports the
// RemotePort (100) instead.
TEST_F(TelnetComponent, BusySocketRefusesChanges) {
  TScriptedServer server([](TPeer& p) { p.Pause(1000); });
  Telnet->SetRemotePort(server.Port());
  Telnet->SetRemoteHost("127.0.0.1");
  Telnet->SetConnectionActive(true);  // no timeout: only starts
  std::string message;
  EXPECT_EQ(ErrorCode([&] { Telnet->SetConnectionActive(true); }, &message), 104);
  EXPECT_EQ(
      message,
      "104: Already connected. If you want to reconnect, close the current connection first.");
  EXPECT_EQ(ErrorCode([&] { Telnet->Connect("127.0.0.1"); }, &message), 101);
  EXPECT_EQ(message,
            "101: You cannot change the RemoteHost at this time. A connection is in progress.");
  EXPECT_EQ(ErrorCode([&] { Telnet->SetLocalPort(1); }), 106);
  EXPECT_EQ(ErrorCode([&] { Telnet->Config("MaxLineLength=100"); }), 112);
  Telnet->SetFirewallType(fwTunnel);
  EXPECT_EQ(ErrorCode([&] { Telnet->Connect("127.0.0.1"); }, &message), 100);
  EXPECT_EQ(message,
            "100: You cannot change the RemotePort at this time. A connection is in progress.");
  Telnet->SetFirewallType(fwNone);
  // Once the connection is active, SetConnectionActive(false) closes it and fires Disconnected.
  ASSERT_TRUE(PumpUntil([&] { return Telnet->ConnectionActive(); }));
  Telnet->SetConnectionActive(false);
  EXPECT_TRUE(Has(kDisconnected));
}

// Connecting by name: RemoteHost then reads back the resolved dotted address, whereas behind a
// proxy it stays as written.
TEST_F(TelnetComponent, RemoteHostReadsTheResolvedAddress) {
  TScriptedServer server([](TPeer& p) { p.Pause(300); });
  Telnet->SetRemotePort(server.Port());
  Telnet->Connect("localhost");
  EXPECT_EQ(Telnet->RemoteHost(), "127.0.0.1");
  EXPECT_TRUE(Telnet->ConnectionActive());
  EXPECT_EQ(Telnet->LocalHost(), "127.0.0.1");
  Telnet->Disconnect();
}

// With no connection, Disconnect does nothing, even when called twice.
TEST_F(TelnetComponent, DisconnectWhenIdleFiresNothing) {
  Telnet->Disconnect();
  Telnet->Disconnect();
  EXPECT_TRUE(Events.empty());
}

// A component created with a null owner whose events have no handlers attached: data and an option
// arriving must not fail.
TEST_F(TelnetComponent, EventsWithoutHandlersAreDropped) {
  TTelnet bare(nullptr);
  TScriptedServer server([](TPeer& p) {
    p.Send(Blocks("{IAC}{DO}{1}hello")[0]);
    p.Pause(500);
  });
  bare.SetRemotePort(server.Port());
  bare.Connect("127.0.0.1");
  SleepWithoutMessages(200);
  bare.Disconnect();
  EXPECT_FALSE(bare.ConnectionActive());
}

// Disconnect called inside the DataIn handler returns before any close event fires. "Disconnect
// returned" therefore precedes the remote-closed and Disconnected events.
TEST_F(TelnetComponent, DisconnectInsideDataInClosesAfterTheHandler) {
  TScriptedServer server([](TPeer& p) {
    p.Send("abc");
    p.Pause(1000);
  });
  OnData = [&](const std::string&) {
    Telnet->Disconnect();
    Events.push_back("Disconnect returned");
  };
  Telnet->SetRemotePort(server.Port());
  Telnet->Connect("127.0.0.1");
  ASSERT_TRUE(PumpUntil([&] { return Has(kDisconnected); }));
  EXPECT_EQ(Events, (Lines{"Status Remote host connection complete. 0 OK", "Connected 0 OK",
                           "DataIn abc", "Disconnect returned", kRemoteClosed, kDisconnected}));
}

// 100000 bytes followed by a close: every byte reaches Received before Disconnected, which stays
// the last event.
TEST_F(TelnetComponent, PeerCloseDeliversAllDataFirst) {
  std::string data(100000, 'z');
  TScriptedServer server([&](TPeer& p) {
    p.Send(data);
    p.Close();
  });
  RecordData = false;
  Telnet->SetRemotePort(server.Port());
  Telnet->Connect("127.0.0.1");
  ASSERT_TRUE(PumpUntil([&] { return Has(kDisconnected); }));
  EXPECT_EQ(Received.size(), data.size());
  EXPECT_EQ(Events.back(), kDisconnected);
}

// The server holds back its greeting until the 6 answer bytes arrive. The handlers answering Do
// with Wont and Will with Dont must therefore send while events are being dispatched.
TEST_F(TelnetComponent, OptionAnswersAndSending) {
  std::string answers, rest;
  TScriptedServer server([&](TPeer& p) {
    p.Send(Blocks("{IAC}{DO}{24}{IAC}{WILL}{1}")[0]);
    answers = p.Receive(6);  // like a real server: the greeting waits for the answers
    if (answers.size() == 6) p.Send("greeting");
    // 16 bytes expected: the 3 raw bytes from Send, IAC NOP for command 241, and the 11-byte IAC
    // SB 24 0 VT100 IAC SE.
    rest = p.Receive(5 + 2 + 9);
    p.Pause(300);
  });
  Telnet->OnDo = [&](fw::TComponent*, int option) { Telnet->SetRequestWont(option); };
  Telnet->OnWill = [&](fw::TComponent*, int option) { Telnet->SetRequestDont(option); };
  Telnet->SetRemotePort(server.Port());
  Telnet->Connect("127.0.0.1");
  ASSERT_TRUE(PumpUntil([&] { return Received == "greeting"; }));
  Telnet->Send(Blocks("ab{IAC}")[0]);  // sent as is: no doubling
  EXPECT_EQ(Telnet->LastSendCount(), 3);
  Telnet->SetCommandToSend(241);
  Telnet->SetOutgoingSubOption(Blocks("{24}{0}VT100")[0]);
  server.Join();
  EXPECT_EQ(Show(answers), Show(Blocks("{IAC}{WONT}{24}{IAC}{DONT}{1}")[0]));
  EXPECT_EQ(Show(rest), Show(Blocks("ab{IAC}{IAC}{NOP}{IAC}{SB}{24}{0}VT100{IAC}{SE}")[0]));
  Telnet->Disconnect();
}

TEST_F(TelnetComponent, ConnectWaitEndsWhenTheSocketIsClosedMeanwhile) {
  // A proxy that never answers keeps Connect waiting; a handler of another
  // window (the wizard's Cancel) disconnects.
  TScriptedServer server([](TPeer& p) { p.Pause(1500); });
  Telnet->SetFirewallType(fwTunnel);
  Telnet->SetFirewallHost("127.0.0.1");
  Telnet->SetFirewallPort(server.Port());
  // The handler posts itself again, so messages keep arriving while Connect waits. On the 20th it
  // disconnects, and Connect must then end with 301 instead of waiting for the silent proxy.
  int ticks = 0;
  fw::HWND window =
      fw::Application->AllocateHWnd([&](uint32_t m, fw::WPARAM, fw::LPARAM) -> fw::LRESULT {
        if (m != fw::WM_USER) return 0;
        if (++ticks == 20)
          Telnet->Disconnect();
        else
          fw::Application->PostMessage(window, fw::WM_USER, 0, 0);
        return 0;
      });
  fw::Application->PostMessage(window, fw::WM_USER, 0, 0);
  std::string message;
  EXPECT_EQ(ErrorCode([&] { Telnet->Connect("10.1.1.1"); }, &message), 301);
  EXPECT_EQ(message, "301: Interrupted.");
  fw::Application->DeallocateHWnd(window);
}

// A WM_QUIT posted before Connect ends the wait with 301. Afterwards the quit message is still in
// the queue with its exit code 3.
TEST_F(TelnetComponent, QuitDuringConnectIsInterruptedAndKept) {
  TScriptedServer server([](TPeer& p) { p.Pause(1500); });
  Telnet->SetFirewallType(fwSOCKS5);
  Telnet->SetFirewallHost("127.0.0.1");
  Telnet->SetFirewallPort(server.Port());
  fw::Application->PostQuitMessage(3);
  EXPECT_EQ(ErrorCode([&] { Telnet->Connect("10.1.1.1"); }), 301);
  fw::TMsg msg;
  ASSERT_TRUE(fw::Application->PeekMessage(msg));
  EXPECT_EQ(msg.message, static_cast<uint32_t>(fw::WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(TelnetComponent, DestroyInsideItsOwnHandler) {
  TScriptedServer server([](TPeer& p) {
    p.Send("x");
    p.Pause(500);
  });
  Telnet->SetRemotePort(server.Port());
  Telnet->Connect("127.0.0.1");
  // The DataIn handler destroys the component. PumpUntil stops once Telnet is null, and the final
  // ProcessMessages dispatches anything still queued afterwards.
  OnData = [&](const std::string&) { Telnet.reset(); };
  ASSERT_TRUE(PumpUntil([&] { return Telnet == nullptr; }));
  fw::Application->ProcessMessages();
}

// The server sends up to 16 MB. The test needs both more than 2 MB received and the other window's
// message handled within 20 s, so reading must not starve the message loop.
TEST_F(TelnetComponent, FloodingPeerKeepsTheLoopResponsive) {
  TScriptedServer server([](TPeer& p) {
    std::string chunk(65536, 'f');
    for (int i = 0; i < 256; ++i) p.Send(chunk);  // 16 MB unless the client leaves
  });
  RecordData = false;
  bool other_window_ran = false;
  fw::HWND window =
      fw::Application->AllocateHWnd([&](uint32_t, fw::WPARAM, fw::LPARAM) -> fw::LRESULT {
        other_window_ran = true;
        return 0;
      });
  Telnet->SetRemotePort(server.Port());
  Telnet->Connect("127.0.0.1");
  fw::Application->PostMessage(window, fw::WM_USER, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return Received.size() > 2000000 && other_window_ran; }, 20000));
  Telnet->Disconnect();
  EXPECT_TRUE(Has(kDisconnected));
  fw::Application->DeallocateHWnd(window);
}

TEST_F(TelnetComponent, HugeSubnegotiationIsBounded) {
  std::string sb =
      Blocks("{IAC}{SB}{24}")[0] + std::string(100 * 1024, 's') + Blocks("{IAC}{SE}after")[0];
  TScriptedServer server([&](TPeer& p) {
    p.Send(sb);
    p.Pause(1000);
  });
  Telnet->SetRemotePort(server.Port());
  Telnet->Connect("127.0.0.1");
  ASSERT_TRUE(PumpUntil([&] { return Received == "after"; }));
  // Kept would be everything up to the IAC before SE; 1023 bytes are kept.
  EXPECT_EQ(ErrorCount, static_cast<int>(sb.size() - 1 - 5 - 1023));
  EXPECT_TRUE(Has("Error 191 SubOption string too long. Truncated."));
  EXPECT_TRUE(Has("SubOption 1023 bytes"));
  Telnet->Disconnect();
}

// Reset after 3000 bytes. Any Disconnected code is accepted, and at most 3000 bytes arrive,
// because the reset may discard unread data.
TEST_F(TelnetComponent, ResetInTheMiddleOfAStream) {
  TScriptedServer server([](TPeer& p) {
    p.Send(std::string(3000, 'r'));
    p.Pause(100);
    p.Reset();
  });
  RecordData = false;
  Telnet->SetRemotePort(server.Port());
  Telnet->Connect("127.0.0.1");
  ASSERT_TRUE(PumpUntil([&] { return HasPrefix("Disconnected"); }));
  EXPECT_FALSE(Telnet->ConnectionActive());
  EXPECT_LE(Received.size(), 3000u);
}

TEST_F(TelnetComponent, WithATimeout) {
  // Timeout set: ConnectionActive waits, sending waits for the whole data, and
  // the deadline one connection armed does not end the next one's wait.
  Telnet->SetTimeout(1);
  // Two rounds with a 1 s Timeout. Sleeping 1100 ms after each round puts the second round past
  // the first one's deadline, and that deadline must not cut the second round short.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::string heard;
    TScriptedServer server([&](TPeer& p) {
      p.Send("hello");
      heard = p.Receive(300000, 3000);
    });
    Telnet->SetRemoteHost("127.0.0.1");
    Telnet->SetRemotePort(server.Port());
    Received.clear();
    Telnet->SetConnectionActive(true);
    EXPECT_TRUE(Telnet->ConnectionActive());
    ASSERT_TRUE(PumpUntil([&] { return Received == "hello"; }));
    Telnet->Send(std::string(300000, 'd'));  // more than the socket takes at once
    Telnet->Disconnect();
    EXPECT_FALSE(Telnet->ConnectionActive());
    server.Join();
    // All 300000 bytes are heard, so Send with a Timeout waited for the whole buffer before
    // Disconnect ran.
    EXPECT_EQ(heard.size(), 300000u);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // past the old deadline
  }
}

TEST_F(TelnetComponent, ReceiveEnabledHoldsDataBack) {
  TScriptedServer server([](TPeer& p) {
    p.Pause(100);
    p.Send("held");
    p.Pause(1500);
  });
  Telnet->SetRemotePort(server.Port());
  Telnet->Connect("127.0.0.1");
  Telnet->SetReceiveEnabled(false);
  // With a predicate that is never true, PumpUntil pumps for the full 400 ms, during which the
  // disabled receive must deliver nothing.
  PumpUntil([] { return false; }, 400);
  EXPECT_EQ(Received, "");
  Telnet->SetReceiveEnabled(true);  // reads what waits at the next dispatch
  EXPECT_TRUE(PumpUntil([&] { return Received == "held"; }));
  Telnet->Disconnect();
}

// A handler that throws on "one" is reported as an Exception event, and "two" and the close still
// arrive.
TEST_F(TelnetComponent, FailingHandlerIsReportedAndTheEngineGoesOn) {
  TScriptedServer server([](TPeer& p) {
    p.Send("one");
    p.Pause(100);
    p.Send("two");
    p.Close();
  });
  OnData = [](const std::string& text) {
    if (text == "one") throw fw::EConvertError("'one' is not a valid integer value");
  };
  Telnet->SetRemotePort(server.Port());
  Telnet->Connect("127.0.0.1");
  ASSERT_TRUE(PumpUntil([&] { return Has(kDisconnected); }));
  EXPECT_EQ(Received, "onetwo");
  EXPECT_TRUE(Has("Exception 'one' is not a valid integer value"));
}

TEST_F(TelnetComponent, TransparentDeliversSequencesAsData) {
  TScriptedServer server([](TPeer& p) {
    p.Send(Blocks("a{IAC}{DO}{1}b")[0]);
    p.Pause(500);
  });
  Telnet->SetTransparent(true);
  Telnet->SetRemotePort(server.Port());
  Telnet->Connect("127.0.0.1");
  // In transparent mode IAC DO 1 arrives as data, giving 5 bytes in Received.
  ASSERT_TRUE(PumpUntil([&] { return Received.size() == 5; }));
  EXPECT_EQ(Received, Blocks("a{IAC}{DO}{1}b")[0]);
  Telnet->Disconnect();
}

// Config keys ignore case. Setting MaxLineLength to 100000 returns an empty string and reads back
// as 65536. Booleans accept Yes and no and read back as True and False. Writing WinsockPath raises
// -1.
TEST_F(TelnetComponent, Settings) {
  EXPECT_EQ(Telnet->Config("MaxLineLength"), "2048");
  EXPECT_EQ(Telnet->Config("maxlinelength=100000"), "");
  EXPECT_EQ(Telnet->Config("MAXLINELENGTH"), "65536");
  Telnet->Config("AbsoluteTimeout=Yes");
  EXPECT_EQ(Telnet->Config("AbsoluteTimeout"), "True");
  Telnet->Config("AbsoluteTimeout=no");
  EXPECT_EQ(Telnet->Config("AbsoluteTimeout"), "False");
  EXPECT_EQ(Telnet->Config("WinsockLoaded"), "True");
  EXPECT_EQ(Telnet->Config("WinsockPath"), "WSOCK32.DLL");
  EXPECT_EQ(Telnet->Config("SocketHandle"), "-1");
  EXPECT_EQ(ErrorCode([&] { Telnet->Config("WinsockPath=x"); }), -1);
}

// Engine boundary details the component does not show.
TEST_F(TelnetComponent, EngineBoundary) {
  TEngineHandle h = Telnet->EngineHandle();
  // Index 2 rejects writes with -1, and the last error text stays empty.
  EXPECT_EQ(Telnet_Set(h, 2, 0, 5, 0), -1);  // read-only
  EXPECT_STREQ(Telnet_GetLastError(h), "");
  EXPECT_EQ(Telnet_Set(h, 99, 0, 5, 0), -1);
  // Get on an unknown index returns 0.
  EXPECT_EQ(Telnet_Get(h, 99, 0, nullptr), 0);
  EXPECT_EQ(Telnet_Do(h, miSend, 0, nullptr, nullptr), 10057);
  EXPECT_EQ(Telnet_GetLastErrorCode(h), 10057);
  // A successful call resets the last error code to 0.
  Telnet_Get(h, piRemotePort, 0, nullptr);
  EXPECT_EQ(Telnet_GetLastErrorCode(h), 0);
  // An unknown handle makes Set return -1, and Destroy(0) returns 0.
  EXPECT_EQ(Telnet_Set(0x7777, piRemotePort, 0, 1, 0), -1);  // unknown handle
  EXPECT_EQ(Telnet_Destroy(0), 0);
}

// An engine destroyed by a handler while its own Connect waits: the wait ends,
// and the object goes once the call has returned.
TEST_F(TelnetComponent, EngineDestroyedDuringItsConnectWait) {
  TScriptedServer server([](TPeer& p) { p.Pause(1000); });
  struct Context {
    TEngineHandle handle = 0;
    int events = 0;
  } context;
  // The raw engine callback only counts events into the Context passed at creation.
  auto callback = [](void* c, int, int, const intptr_t*, const int*) {
    ++static_cast<Context*>(c)->events;
    return 0;
  };
  context.handle = Telnet_Create(callback, &context, 0);
  ASSERT_NE(context.handle, 0u);
  Telnet_Set(context.handle, piFirewallType, 0, fwTunnel, 0);
  Telnet_Set(context.handle, piFirewallHost, 0, reinterpret_cast<intptr_t>("127.0.0.1"), 0);
  Telnet_Set(context.handle, piFirewallPort, 0, server.Port(), 0);
  fw::HWND window =
      fw::Application->AllocateHWnd([&](uint32_t m, fw::WPARAM, fw::LPARAM) -> fw::LRESULT {
        // Destroys the engine by its handle while its own Connect is waiting.
        if (m == fw::WM_USER) Telnet_Destroy(context.handle);
        return 0;
      });
  fw::Application->PostMessage(window, fw::WM_USER, 0, 0);
  const char* host = "10.1.1.1";
  intptr_t argv[1] = {reinterpret_cast<intptr_t>(host)};
  int lengths[1] = {0};
  EXPECT_EQ(Telnet_Do(context.handle, miConnect, 1, argv, lengths), 301);
  // After the call returns, the handle no longer maps to an engine and further calls on it return
  // -1.
  EXPECT_EQ(EngineFromHandle(context.handle), nullptr);
  EXPECT_EQ(Telnet_Do(context.handle, miConnect, 1, argv, lengths), -1);  // the handle is gone
  fw::Application->DeallocateHWnd(window);
}

// The engine loader: the table decides whether a component can be made.
class EngineLoaderTest : public TelnetFixture {};

// Unload empties the table, so constructing a component fails with -1. Load runs before the checks
// to restore the table for the fixture.
TEST_F(EngineLoaderTest, EmptyTableFailsConstruction) {
  ASSERT_TRUE(TEngineLoader::Loaded());
  TEngineLoader::Unload();
  std::string message;
  int code = ErrorCode([] { TTelnet t(nullptr); }, &message);
  TEngineLoader::Load();
  EXPECT_EQ(code, -1);
  EXPECT_EQ(message, "-1: Telnet: Error creating component");
}

// After Unload, reads return empty values and writes and Connect have no effect. After Load the
// earlier values are back: the user is "joe", and the port write of 5 never landed, so it reads
// 80.
TEST_F(EngineLoaderTest, AfterUnloadReadsAreEmptyAndWritesDoNothing) {
  Telnet->SetFirewallUser("joe");
  TEngineLoader::Unload();
  std::string user = Telnet->FirewallUser();
  int port = Telnet->FirewallPort();
  Telnet->SetFirewallPort(5);
  Telnet->Connect("127.0.0.1");
  TEngineLoader::Load();
  EXPECT_EQ(user, "");
  EXPECT_EQ(port, 0);
  EXPECT_EQ(Telnet->FirewallUser(), "joe");
  EXPECT_EQ(Telnet->FirewallPort(), 80);
}

// A nested Initialize only lowers the counter by one and leaves the table loaded, and each
// Finalize undoes one call. The last Finalize unloads, and the final Initialize reloads so later
// tests have an engine.
TEST_F(EngineLoaderTest, UseCounterPairsInitialisations) {
  int base = TEngineLoader::UseCounter();
  TEngineLoader::Initialize();  // nested: nothing happens
  EXPECT_EQ(TEngineLoader::UseCounter(), base - 1);
  TEngineLoader::Finalize();  // balances the nested one only
  EXPECT_TRUE(TEngineLoader::Loaded());
  EXPECT_EQ(TEngineLoader::UseCounter(), base);
  TEngineLoader::Finalize();  // the program's own finalisation
  EXPECT_FALSE(TEngineLoader::Loaded());
  TEngineLoader::Initialize();
  EXPECT_TRUE(TEngineLoader::Loaded());
}

}  // namespace
