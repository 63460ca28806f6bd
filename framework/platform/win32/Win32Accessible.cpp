// The accessible object of a window's client area, for Windows (Win32Accessible.h).
// Implements: IAccessible (with IDispatch's type calls refused) over the
// flat list a TAccessibleSource gives, children as simple elements (child id
// n is element n); name, value, role, state, keyboard shortcut, default
// action and its doing, location in screen coordinates, focus, navigation
// and hit testing; WM_GETOBJECT for OBJID_CLIENT through LresultFromObject;
// the WinEvents for focus, value, state, name, reorder and dialog start.
// The source is kept as a window property, so an object a client holds past
// the window's end answers "disconnected" instead of reaching a dead form.
#include "framework/platform/win32/Win32Accessible.h"

#include <string>

#include "framework/platform/win32/Win32Text.h"

#include <windows.h>
#include <oleacc.h>

namespace fw::win32 {
namespace {

// Name of the window property that holds the TAccessibleSource pointer. SetAccessibleSource writes
// and removes it, and SourceOf reads it back on every client call.
constexpr wchar_t kSourceProperty[] = L"UpgradeWizardAccessibleSource";

// The accessibility and COM libraries, loaded when a screen reader first
// asks for a window's object: loading them at start cost every user
// memory and time before the first page, for a request most never make.
class TOleCalls {
 public:
  // Built on the first call, which is the first WM_GETOBJECT with a source. C++ runs a
  // function-local static's construction once even across threads, and the destructor runs at
  // program exit.
  static TOleCalls& Get() {
    static TOleCalls calls;
    return calls;
  }
  // All three entry points must be found before any object is handed out. CoInitializeEx is not
  // part of this test, so a failed apartment join alone does not stop answers.
  bool Ready() const { return lresult_from_object && object_from_window && alloc_string; }

  // Filled in the constructor and null when a library or export is missing. They are read without
  // further checks, because TClientObject objects exist only after Ready succeeded in
  // AnswerGetObject.
  decltype(&::LresultFromObject) lresult_from_object = nullptr;
  decltype(&::AccessibleObjectFromWindow) object_from_window = nullptr;
  decltype(&::SysAllocString) alloc_string = nullptr;

 private:
  // Each library is loaded on its own; a failed load leaves its handle null, and Find then yields
  // null for every export from it.
  TOleCalls() {
    ole32_ = ::LoadLibraryW(L"ole32.dll");
    oleaut32_ = ::LoadLibraryW(L"oleaut32.dll");
    oleacc_ = ::LoadLibraryW(L"oleacc.dll");
    if (ole32_) {
      // The thread's COM apartment: the objects are handed to clients in
      // other processes through it (LresultFromObject marshals them), and
      // their calls arrive through the window messages the wait already
      // dispatches.
      using Initialize = HRESULT(WINAPI*)(LPVOID, DWORD);
      auto initialize = Find<Initialize>(ole32_, "CoInitializeEx");
      // SUCCEEDED also covers S_FALSE (the thread had already joined). Both results need a
      // matching CoUninitialize, so joined_ records either; a failure or a different apartment
      // model leaves it false.
      joined_ = initialize && SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED));
    }
    lresult_from_object = Find<decltype(lresult_from_object)>(oleacc_, "LresultFromObject");
    object_from_window = Find<decltype(object_from_window)>(oleacc_, "AccessibleObjectFromWindow");
    alloc_string = Find<decltype(alloc_string)>(oleaut32_, "SysAllocString");
  }
  // Leaves the apartment before releasing the libraries, while ole32 is still loaded, then frees
  // them in the reverse of their load order.
  ~TOleCalls() {
    if (joined_) {
      using Uninitialize = void(WINAPI*)();
      if (auto uninitialize = Find<Uninitialize>(ole32_, "CoUninitialize")) uninitialize();
    }
    for (HMODULE library : {oleacc_, oleaut32_, ole32_})
      if (library) ::FreeLibrary(library);
  }
  TOleCalls(const TOleCalls&) = delete;
  TOleCalls& operator=(const TOleCalls&) = delete;

  // Null library gives null without calling GetProcAddress. The detour through void* turns the
  // FARPROC into the wanted function pointer type.
  template <typename F>
  static F Find(HMODULE library, const char* name) {
    return library ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(library, name))) : nullptr;
  }

  HMODULE ole32_ = nullptr, oleaut32_ = nullptr, oleacc_ = nullptr;
  bool joined_ = false;
};

// VariantInit's whole work, without its library.
void ClearVariant(VARIANT* v) { v->vt = VT_EMPTY; }

// Null when the window is gone or no source is set. Callers turn that into CO_E_OBJNOTCONNECTED,
// so a client holding an old object is told it is disconnected.
TAccessibleSource* SourceOf(::HWND native) {
  return native && ::IsWindow(native) ? static_cast<TAccessibleSource*>(::GetPropW(native, kSourceProperty)) : nullptr;
}

// Logical client coordinates to the screen: the one place that converts.
RECT ScreenRect(::HWND native, const TRect& r) {
  // Screen position of the client area's top-left corner. For example, origin (100,200) and bounds
  // {10,20,50,40} give {110,220,150,240}.
  POINT origin{0, 0};
  ::ClientToScreen(native, &origin);
  return RECT{origin.x + r.Left, origin.y + r.Top, origin.x + r.Right, origin.y + r.Bottom};
}

// Values outside the listed enumerators fall through to the client role.
LONG RoleOf(TAccessibleRole role) {
  switch (role) {
    case TAccessibleRole::Client: return ROLE_SYSTEM_CLIENT;
    case TAccessibleRole::Dialog: return ROLE_SYSTEM_DIALOG;
    case TAccessibleRole::StaticText: return ROLE_SYSTEM_STATICTEXT;
    case TAccessibleRole::PushButton: return ROLE_SYSTEM_PUSHBUTTON;
    case TAccessibleRole::RadioButton: return ROLE_SYSTEM_RADIOBUTTON;
    case TAccessibleRole::Text: return ROLE_SYSTEM_TEXT;
    case TAccessibleRole::ProgressBar: return ROLE_SYSTEM_PROGRESSBAR;
  }
  return ROLE_SYSTEM_CLIENT;
}

// Each TAccessible flag sets its STATE_SYSTEM bit. Static text is reported read-only even without
// asReadOnly.
LONG StateOf(const TAccessibleElement& e) {
  LONG state = 0;
  if (e.state & asUnavailable) state |= STATE_SYSTEM_UNAVAILABLE;
  if (e.state & asFocusable) state |= STATE_SYSTEM_FOCUSABLE;
  if (e.state & asFocused) state |= STATE_SYSTEM_FOCUSED;
  if (e.state & asChecked) state |= STATE_SYSTEM_CHECKED;
  if (e.state & asDefault) state |= STATE_SYSTEM_DEFAULT;
  if ((e.state & asReadOnly) || e.role == TAccessibleRole::StaticText) state |= STATE_SYSTEM_READONLY;
  return state;
}

// A text for the client: null (S_FALSE) when empty.
HRESULT TextAnswer(const std::string& text, BSTR* out) {
  // A null out pointer is refused before anything is written.
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // Description and help always pass an empty text, so they always answer S_FALSE with a null
  // string.
  if (text.empty()) return S_FALSE;
  *out = TOleCalls::Get().alloc_string(Wide(text, kFormCodePage).c_str());
  // A null BSTR from SysAllocString means the allocation failed.
  return *out ? S_OK : E_OUTOFMEMORY;
}

// Writes a VT_I4 answer. It serves child ids and also the role and state numbers from Number.
void ChildAnswer(VARIANT* out, LONG child) {
  ClearVariant(out);
  out->vt = VT_I4;
  out->lVal = child;
}

// One window's client area. COM counts its references: the object frees
// itself when the last client lets go.
class TClientObject final : public IAccessible {
 public:
  // The count starts at one, the reference the creator holds; AnswerGetObject gives it up once the
  // object is marshalled.
  explicit TClientObject(::HWND native) : native_(native) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    // IAccessible derives from IDispatch and IUnknown, so one pointer answers all three, each with
    // its own AddRef.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // The object deletes itself when the count reaches zero; the returned count must not be used to
  // touch the object after that.
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch: clients call IAccessible directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    // The parent is the standard window object that OLEACC builds for the same window, and its
    // result is returned unchanged.
    return TOleCalls::Get().object_from_window(native_, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                               reinterpret_cast<void**>(parent));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (!count) return E_POINTER;
    TAccessibleElements elements;
    // Element 0 is the client area itself, so four elements give three children, ids 1 to 3.
    if (!Read(elements)) return CO_E_OBJNOTCONNECTED;
    *count = static_cast<long>(elements.size()) - 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    TAccessibleElements elements;
    if (!Read(elements)) return CO_E_OBJNOTCONNECTED;
    int n = 0;
    if (!Child(child, elements, n)) return E_INVALIDARG;
    // Every valid id, including CHILDID_SELF, gets S_FALSE with no object, because children are
    // simple elements.
    return S_FALSE;  // a simple element: the client asks this object about it
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
    return Text(child, out, [](const TAccessibleElement& e) { return e.name; });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
    return Text(child, out, [](const TAccessibleElement& e) { return e.value; });
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
    return Text(child, out, [](const TAccessibleElement&) { return std::string(); });
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override {
    return Text(child, out, [](const TAccessibleElement&) { return std::string(); });
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
    return Text(child, out, [](const TAccessibleElement& e) { return e.shortcut; });
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
    return Text(child, out, [](const TAccessibleElement& e) { return e.default_action; });
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
    return Number(child, out, [](const TAccessibleElement& e) { return RoleOf(e.role); });
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
    return Number(child, out, [](const TAccessibleElement& e) { return StateOf(e); });
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
    if (!out) return E_POINTER;
    ClearVariant(out);
    TAccessibleElements elements;
    if (!Read(elements)) return CO_E_OBJNOTCONNECTED;
    // The first element flagged focused wins; it may be element 0, which the client reads as the
    // client area itself.
    for (size_t i = 0; i < elements.size(); ++i) {
      if (elements[i].state & asFocused) {
        ChildAnswer(out, static_cast<LONG>(i));
        return S_OK;
      }
    }
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
    if (out) ClearVariant(out);
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
  // Bounds are client coordinates, converted through ScreenRect, and width and height come from
  // the converted corners.
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    TAccessibleElements elements;
    if (!Read(elements)) return CO_E_OBJNOTCONNECTED;
    int n = 0;
    if (!Child(child, elements, n)) return E_INVALIDARG;
    RECT r = ScreenRect(native_, elements[static_cast<size_t>(n)].bounds);
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* out) override {
    if (!out) return E_POINTER;
    ClearVariant(out);
    TAccessibleElements elements;
    if (!Read(elements)) return CO_E_OBJNOTCONNECTED;
    int n = 0;
    if (!Child(start, elements, n)) return E_INVALIDARG;
    // With four elements last is 3. NEXT from 2 gives 3, NEXT from 3 gives nothing, PREVIOUS from
    // 1 gives nothing, and first and last child exist only from the client area (0).
    const int last = static_cast<int>(elements.size()) - 1;
    int to = -1;
    switch (direction) {
      // Each case yields -1 when there is no neighbour, which becomes S_FALSE below.
      case NAVDIR_FIRSTCHILD: to = n == 0 && last > 0 ? 1 : -1; break;
      case NAVDIR_LASTCHILD: to = n == 0 && last > 0 ? last : -1; break;
      case NAVDIR_NEXT: to = n > 0 && n < last ? n + 1 : -1; break;
      case NAVDIR_PREVIOUS: to = n > 1 ? n - 1 : -1; break;
      default: return DISP_E_MEMBERNOTFOUND;
    }
    if (to < 0) return S_FALSE;
    ChildAnswer(out, to);
    return S_OK;
  }
  // The coordinates arrive in screen space, so each element's bounds are converted before the
  // test. Element 0 is tried last, so a point that is on no child but inside the client bounds
  // gives CHILDID_SELF.
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override {
    if (!out) return E_POINTER;
    ClearVariant(out);
    TAccessibleElements elements;
    if (!Read(elements)) return CO_E_OBJNOTCONNECTED;
    POINT p{x, y};
    // The last element added lies on top.
    for (size_t i = elements.size(); i-- > 0;) {
      RECT r = ScreenRect(native_, elements[i].bounds);
      if (::PtInRect(&r, p)) {
        ChildAnswer(out, static_cast<LONG>(i));
        return S_OK;
      }
    }
    // Outside every element's bounds.
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    // Reads the source directly rather than through Read, because the action is sent to the source
    // itself. An empty list still fails, since Child rejects every id when there are no elements.
    TAccessibleSource* source = SourceOf(native_);
    if (!source) return CO_E_OBJNOTCONNECTED;
    TAccessibleElements elements = source->AccessibleElements();
    int n = 0;
    if (!Child(child, elements, n)) return E_INVALIDARG;
    const TAccessibleElement& e = elements[static_cast<size_t>(n)];
    // An element with no default action reports none rather than failing; an unavailable element
    // with an action gives E_FAIL, so the action runs only when both checks pass.
    if (e.default_action.empty()) return DISP_E_MEMBERNOTFOUND;
    if (e.state & asUnavailable) return E_FAIL;
    source->DoAccessibleAction(n);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  // An empty element list counts as disconnected, so every later index into elements has at least
  // element 0.
  bool Read(TAccessibleElements& elements) const {
    TAccessibleSource* source = SourceOf(native_);
    if (!source) return false;
    elements = source->AccessibleElements();
    return !elements.empty();
  }

  // The element a child id names: CHILDID_SELF is the client area.
  static bool Child(const VARIANT& child, const TAccessibleElements& elements, int& n) {
    // Only VT_I4 ids from 0 to size-1 are accepted; 0 is CHILDID_SELF, the client area.
    if (child.vt != VT_I4) return false;
    if (child.lVal < 0 || child.lVal >= static_cast<LONG>(elements.size())) return false;
    n = static_cast<int>(child.lVal);
    return true;
  }

  // Shared path for all the string properties: check the out pointer, read the elements, resolve
  // the child id, then turn the chosen field into a BSTR through TextAnswer.
  template <class Field>
  HRESULT Text(const VARIANT& child, BSTR* out, Field field) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    TAccessibleElements elements;
    if (!Read(elements)) return CO_E_OBJNOTCONNECTED;
    int n = 0;
    if (!Child(child, elements, n)) return E_INVALIDARG;
    return TextAnswer(field(elements[static_cast<size_t>(n)]), out);
  }

  // Same path as Text for numeric properties, with the field's number written as VT_I4.
  template <class Field>
  HRESULT Number(const VARIANT& child, VARIANT* out, Field field) const {
    if (!out) return E_POINTER;
    ClearVariant(out);
    TAccessibleElements elements;
    if (!Read(elements)) return CO_E_OBJNOTCONNECTED;
    int n = 0;
    if (!Child(child, elements, n)) return E_INVALIDARG;
    ChildAnswer(out, field(elements[static_cast<size_t>(n)]));
    return S_OK;
  }

  ::HWND native_;
  // Plain increments and decrements; the calls arrive on this window's thread through its message
  // loop.
  ULONG references_ = 1;
};

// Values outside the listed enumerators are raised as a reorder.
DWORD WinEventOf(TAccessibleEvent event) {
  switch (event) {
    case TAccessibleEvent::Focus: return EVENT_OBJECT_FOCUS;
    case TAccessibleEvent::ValueChange: return EVENT_OBJECT_VALUECHANGE;
    case TAccessibleEvent::StateChange: return EVENT_OBJECT_STATECHANGE;
    case TAccessibleEvent::NameChange: return EVENT_OBJECT_NAMECHANGE;
    case TAccessibleEvent::Reorder: return EVENT_OBJECT_REORDER;
    case TAccessibleEvent::DialogStart: return EVENT_SYSTEM_DIALOGSTART;
  }
  return EVENT_OBJECT_REORDER;
}

}  // namespace

// The property holds only the pointer and takes no ownership. It has to be removed (source null)
// before the source is destroyed, after which objects still held by clients answer disconnected.
void SetAccessibleSource(HWND__* native, TAccessibleSource* source) {
  if (!native) return;
  if (source) {
    ::SetPropW(native, kSourceProperty, static_cast<HANDLE>(source));
  } else {
    ::RemovePropW(native, kSourceProperty);
  }
}

// Answers only OBJID_CLIENT for a window with a source and loaded libraries; false leaves the
// message unanswered here. lparam is cut to LONG because the object ids are negative 32-bit
// values.
bool AnswerGetObject(HWND__* native, uintptr_t wparam, intptr_t lparam, intptr_t& result) {
  if (static_cast<LONG>(lparam) != static_cast<LONG>(OBJID_CLIENT) || !SourceOf(native)) return false;
  TOleCalls& calls = TOleCalls::Get();
  if (!calls.Ready()) return false;
  auto* object = new TClientObject(native);  // owned by its COM references
  // LresultFromObject takes its own reference for the client, so releasing the creator's reference
  // next leaves the object alive only through the client.
  result = calls.lresult_from_object(IID_IAccessible, static_cast<WPARAM>(wparam), object);
  object->Release();
  return true;
}

// A dialog start is a system event on the window object; the rest are raised on the client object,
// with element n as child id n and 0 as CHILDID_SELF.
void RaiseAccessibleEvent(HWND__* native, TAccessibleEvent event, int element) {
  const bool system = event == TAccessibleEvent::DialogStart;
  ::NotifyWinEvent(WinEventOf(event), native, system ? OBJID_WINDOW : OBJID_CLIENT,
                   element == 0 ? CHILDID_SELF : element);
}

}  // namespace fw::win32
