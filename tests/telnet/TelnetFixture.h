/*
 * Sets up the application, routes exceptions handed to it into the event list, creates one TTelnet
 * and turns every event that component fires into a text line in Events, so tests compare what
 * happened as strings. Received and DataInCount collect incoming data even when RecordData is off,
 * and OnData lets a test react to each piece as it arrives. A test drives the component, calls
 * PumpUntil to run the message loop until a condition holds, then checks Events with Has or
 * HasPrefix. TearDown destroys the component before shutting the application down, the reverse of
 * the order SetUp builds them in.
 */
#pragma once
// A fixture with the application object and one TTelnet whose events are
// written down as lines: "DataIn <bytes>", "Do 24", "Connected 0 OK", ...
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TranscriptSink.h"
#include "framework/app/Application.h"
#include "telnet/Telnet.h"

namespace tn::test {

class TelnetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    fw::InitApplication();
    // Exceptions given to the application's handler become "Exception <what>" lines, so a test can
    // assert on them like any other event.
    fw::Application->OnException = [this](const std::exception& e) {
      Events.push_back(std::string("Exception ") + e.what());
    };
    Telnet = std::make_unique<TTelnet>(nullptr);
    Record(*Telnet);
  }
  void TearDown() override {
    Telnet.reset();
    fw::DoneApplication();
  }

  // Record can be applied to a further TTelnet as well; all recorded components then write into
  // the same Events.
  void Record(TTelnet& t) {
    t.OnCommand = [this](fw::TComponent*, int c) {
      Events.push_back("Command " + std::to_string(c));
    };
    t.OnConnected = [this](fw::TComponent*, int c, const std::string& d) {
      Events.push_back("Connected " + std::to_string(c) + " " + d);
    };
    t.OnConnectionStatus = [this](fw::TComponent*, const std::string& e, int c,
                                  const std::string& d) {
      Events.push_back("Status " + e + " " + std::to_string(c) + " " + d);
    };
    t.OnDataIn = [this](fw::TComponent*, const std::string& text) {
      Received += text;
      ++DataInCount;
      // Received and DataInCount are updated for every piece; only the Events line depends on
      // RecordData, so a test pushing much data can switch it off and still compare Received.
      if (RecordData) Events.push_back("DataIn " + Show(text));
      if (OnData) OnData(text);
    };
    t.OnDisconnected = [this](fw::TComponent*, int c, const std::string& d) {
      Events.push_back("Disconnected " + std::to_string(c) + " " + d);
    };
    t.OnDo = [this](fw::TComponent*, int o) { Events.push_back("Do " + std::to_string(o)); };
    t.OnDont = [this](fw::TComponent*, int o) { Events.push_back("Dont " + std::to_string(o)); };
    t.OnError = [this](fw::TComponent*, int c, const std::string& d) {
      // Every error is counted, but only the first three are written, which keeps a flood of
      // errors from swamping Events.
      ++ErrorCount;
      if (ErrorCount <= 3) Events.push_back("Error " + std::to_string(c) + " " + d);
    };
    t.OnSubOption = [this](fw::TComponent*, const std::string& s) {
      // Only the size of the suboption goes into the line, not its bytes.
      Events.push_back("SubOption " + std::to_string(s.size()) + " bytes");
    };
    t.OnWill = [this](fw::TComponent*, int o) { Events.push_back("Will " + std::to_string(o)); };
    t.OnWont = [this](fw::TComponent*, int o) { Events.push_back("Wont " + std::to_string(o)); };
  }

  // Runs the message loop until the predicate holds or limit_ms passes.
  bool PumpUntil(const std::function<bool()>& done, int limit_ms = 5000) {
    uint32_t start = fw::TApplication::GetTickCount();
    // The predicate is checked before any waiting, so one that already holds returns true at once
    // without pumping; otherwise each round waits up to 20 ms for a message and then handles what
    // arrived.
    while (!done()) {
      // Unsigned subtraction keeps the elapsed time right even when the tick count wraps past
      // 2^32.
      if (fw::TApplication::GetTickCount() - start > static_cast<uint32_t>(limit_ms)) return false;
      fw::Application->WaitMessage(20);
      fw::Application->ProcessMessages();
    }
    return true;
  }
  bool Has(const std::string& event) const {
    for (const auto& e : Events)
      if (e == event) return true;
    return false;
  }
  bool HasPrefix(const std::string& prefix) const {
    for (const auto& e : Events)
      if (e.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // The code of the ETelnetError that f raises (0 when none), its message in
  // `message`.
  static int ErrorCode(const std::function<void()>& f, std::string* message = nullptr) {
    // Only ETelnetError is caught; any other exception leaves this function and reaches the test.
    try {
      f();
    } catch (const ETelnetError& e) {
      if (message) *message = e.Message();
      return e.Code;
    }
    return 0;
  }

  std::unique_ptr<TTelnet> Telnet;
  std::vector<std::string> Events;
  std::string Received;
  int DataInCount = 0;
  int ErrorCount = 0;
  bool RecordData = true;
  std::function<void(const std::string&)> OnData;
};

}  // namespace tn::test
