/*
 * Holds the process-wide message loop pointer, null until SetMessageLoop stores one.
 */
#include "framework/core/MessageSink.h"

namespace fw {
namespace {

TMessageSink* message_loop = nullptr;

}  // namespace

TMessageSink* MessageLoop() { return message_loop; }
void SetMessageLoop(TMessageSink* loop) { message_loop = loop; }

}  // namespace fw
