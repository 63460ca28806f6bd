// A screen reader's view of the wizard, from another process: finds the
// wizard's window (or the box it shows), gets its client area's accessible
// object through AccessibleObjectFromWindow and walks its children, as a
// reader does. Used by a11y-wine.sh.
//
// usage: a11y-client [--box] dump
//        a11y-client [--box] do NAME [wait ROLE NAME [STATE] [SECONDS]]
//        a11y-client [--box] wait ROLE NAME [STATE] [SECONDS]
//        a11y-client listen SECONDS
// dump prints one line per element, the client area first:
//   role|name|value|states|shortcut|default action
// (line breaks in texts as \n; roles: client dialog text button radio edit
// progress; states: the words
// unavailable focused focusable checked default readonly, comma-separated).
// do runs the default action of the first element named NAME. wait prints
// the line of the first element with ROLE and NAME (and STATE among its
// states) once there is one, polling up to SECONDS (default 10). A wait after
// do starts polling as soon as the action is done: a state that lasts less
// than a new Wine process takes to start is still seen.
// listen prints, for SECONDS, the events the wizard's windows raise, one a
// line as a reader's hook gets them ("focus 5", "valuechange 12", "reorder
// 0", "statechange 3", "namechange 2", "dialogstart 0": the event, the
// child id), and "listening" first, once the hook is set.
// --box: the box over the wizard instead of the wizard's window.
// Exit status 0 when done, 1 when not found or refused, 2 on bad usage.
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Narrow(const wchar_t* text) {
  if (!text) return {};
  int n = ::WideCharToMultiByte(1252, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<size_t>(n - 1) : 0, '\0');
  if (n > 1) ::WideCharToMultiByte(1252, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

struct Found {
  bool box;
  HWND window = nullptr;
};

BOOL CALLBACK Visit(HWND window, LPARAM data) {
  auto* found = reinterpret_cast<Found*>(data);
  wchar_t type[64] = {};
  ::GetClassNameW(window, type, 64);
  if (std::wstring(type) != L"UpgradeWizardForm" || !::IsWindowVisible(window)) return TRUE;
  const bool owned = ::GetWindow(window, GW_OWNER) != nullptr;
  if (owned != found->box) return TRUE;
  found->window = window;
  return FALSE;
}

// Releases a COM interface when it goes.
template <class T>
class Held {
 public:
  Held() = default;
  ~Held() {
    if (p_) p_->Release();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  T** Out() { return &p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

std::string Text(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), IAccessible* object, long child) {
  VARIANT id;
  ::VariantInit(&id);
  id.vt = VT_I4;
  id.lVal = child;
  BSTR text = nullptr;
  if ((object->*get)(id, &text) != S_OK) return {};
  std::string out = Narrow(text);
  ::SysFreeString(text);
  return out;
}

long Number(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), IAccessible* object, long child) {
  VARIANT id, out;
  ::VariantInit(&id);
  ::VariantInit(&out);
  id.vt = VT_I4;
  id.lVal = child;
  if ((object->*get)(id, &out) != S_OK || out.vt != VT_I4) return -1;
  return out.lVal;
}

std::string RoleWord(long role) {
  switch (role) {
    case ROLE_SYSTEM_CLIENT: return "client";
    case ROLE_SYSTEM_DIALOG: return "dialog";
    case ROLE_SYSTEM_STATICTEXT: return "text";
    case ROLE_SYSTEM_PUSHBUTTON: return "button";
    case ROLE_SYSTEM_RADIOBUTTON: return "radio";
    case ROLE_SYSTEM_TEXT: return "edit";
    case ROLE_SYSTEM_PROGRESSBAR: return "progress";
    default: return std::to_string(role);
  }
}

std::string StateWords(long state) {
  const struct {
    long bit;
    const char* word;
  } words[] = {{STATE_SYSTEM_UNAVAILABLE, "unavailable"}, {STATE_SYSTEM_FOCUSED, "focused"},
               {STATE_SYSTEM_FOCUSABLE, "focusable"},     {STATE_SYSTEM_CHECKED, "checked"},
               {STATE_SYSTEM_DEFAULT, "default"},         {STATE_SYSTEM_READONLY, "readonly"}};
  std::string out;
  for (const auto& w : words) {
    if (!(state & w.bit)) continue;
    if (!out.empty()) out += ",";
    out += w.word;
  }
  return out;
}

struct Element {
  long id;
  std::string role, name, value, states, shortcut, action;
  std::string Line() const {
    return role + "|" + OneLine(name) + "|" + OneLine(value) + "|" + states + "|" + shortcut + "|" + action;
  }
  static std::string OneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '\r') continue;
      out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out;
  }
};

// The client area and its children, as the object reports them now.
bool Walk(bool box, std::vector<Element>& out, Held<IAccessible>& object) {
  Found found{box};
  ::EnumWindows(&Visit, reinterpret_cast<LPARAM>(&found));
  if (!found.window) return false;
  HRESULT got = ::AccessibleObjectFromWindow(found.window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                             reinterpret_cast<void**>(object.Out()));
  if (FAILED(got) || !object) {
    std::fprintf(stderr, "a11y-client: AccessibleObjectFromWindow failed: 0x%08lx\n", static_cast<unsigned long>(got));
    return false;
  }
  long count = 0;
  if (object->get_accChildCount(&count) != S_OK) return false;
  for (long id = 0; id <= count; ++id) {
    Element e;
    e.id = id;
    e.role = RoleWord(Number(&IAccessible::get_accRole, object.operator->(), id));
    e.name = Text(&IAccessible::get_accName, object.operator->(), id);
    e.value = Text(&IAccessible::get_accValue, object.operator->(), id);
    e.states = StateWords(Number(&IAccessible::get_accState, object.operator->(), id));
    e.shortcut = Text(&IAccessible::get_accKeyboardShortcut, object.operator->(), id);
    e.action = Text(&IAccessible::get_accDefaultAction, object.operator->(), id);
    out.push_back(e);
  }
  return true;
}

bool HasWord(const std::string& words, const std::string& word) {
  return word.empty() || ("," + words + ",").find("," + word + ",") != std::string::npos;
}

int Dump(bool box) {
  std::vector<Element> elements;
  Held<IAccessible> object;
  if (!Walk(box, elements, object)) return 1;
  for (const Element& e : elements) std::printf("%s\n", e.Line().c_str());
  return 0;
}

int Do(bool box, const std::string& name) {
  std::vector<Element> elements;
  Held<IAccessible> object;
  if (!Walk(box, elements, object)) return 1;
  for (const Element& e : elements) {
    if (e.id == 0 || e.name != name) continue;
    VARIANT id;
    ::VariantInit(&id);
    id.vt = VT_I4;
    id.lVal = e.id;
    HRESULT done = object->accDoDefaultAction(id);
    if (done == S_OK) return 0;
    std::fprintf(stderr, "a11y-client: %s refused its default action: 0x%08lx\n", name.c_str(),
                 static_cast<unsigned long>(done));
    return 1;
  }
  std::fprintf(stderr, "a11y-client: no element named %s\n", name.c_str());
  return 1;
}

int Wait(bool box, const std::string& role, const std::string& name, const std::string& state, double seconds) {
  const DWORD deadline = ::GetTickCount() + static_cast<DWORD>(seconds * 1000);
  std::string seen;
  do {
    std::vector<Element> elements;
    Held<IAccessible> object;
    if (Walk(box, elements, object)) {
      seen.clear();
      for (const Element& e : elements) {
        seen += "  " + e.Line() + "\n";
        if (e.role == role && e.name == name && HasWord(e.states, state)) {
          std::printf("%s\n", e.Line().c_str());
          return 0;
        }
      }
    }
    ::Sleep(20);
  } while (static_cast<LONG>(::GetTickCount() - deadline) < 0);
  std::fprintf(stderr, "a11y-client: no %s %s%s%s in time; last seen:\n%s", role.c_str(), name.c_str(),
               state.empty() ? "" : " ", state.c_str(), seen.c_str());
  return 1;
}

const char* EventWord(DWORD event) {
  switch (event) {
    case EVENT_OBJECT_FOCUS: return "focus";
    case EVENT_OBJECT_VALUECHANGE: return "valuechange";
    case EVENT_OBJECT_STATECHANGE: return "statechange";
    case EVENT_OBJECT_NAMECHANGE: return "namechange";
    case EVENT_OBJECT_REORDER: return "reorder";
    case EVENT_SYSTEM_DIALOGSTART: return "dialogstart";
    default: return nullptr;
  }
}

void CALLBACK Heard(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
  wchar_t type[64] = {};
  if (!window || !::GetClassNameW(window, type, 64) || std::wstring(type) != L"UpgradeWizardForm") return;
  const char* word = EventWord(event);
  const bool ours = object == static_cast<LONG>(OBJID_CLIENT) ||
                    (event == EVENT_SYSTEM_DIALOGSTART && object == static_cast<LONG>(OBJID_WINDOW));
  if (!word || !ours) return;
  std::printf("%s %ld\n", word, child);
  std::fflush(stdout);
}

int Listen(double seconds) {
  HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, &Heard, 0, 0,
                                         WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
  if (!hook) return 1;
  std::printf("listening\n");
  std::fflush(stdout);
  const DWORD deadline = ::GetTickCount() + static_cast<DWORD>(seconds * 1000);
  while (static_cast<LONG>(::GetTickCount() - deadline) < 0) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  }
  ::UnhookWinEvent(hook);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool box = !args.empty() && args.front() == "--box";
  if (box) args.erase(args.begin());
  if (args.empty()) return 2;
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int status = 2;
  if (args[0] == "dump" && args.size() == 1) status = Dump(box);
  if (args[0] == "listen" && args.size() == 2) status = Listen(std::stod(args[1]));
  const bool is_wait = args[0] == "wait" && args.size() >= 3 && args.size() <= 5;
  const bool then_wait = args[0] == "do" && args.size() >= 5 && args.size() <= 7 && args[2] == "wait";
  if (args[0] == "do" && (args.size() == 2 || then_wait)) status = Do(box, args[1]);
  if (then_wait && status == 0) args.erase(args.begin(), args.begin() + 2);
  if (is_wait || (then_wait && status == 0))
    status = Wait(box, args[1], args[2], args.size() > 3 ? args[3] : "", args.size() > 4 ? std::stod(args[4]) : 10);
  ::CoUninitialize();
  std::fflush(stdout);
  return status;
}
