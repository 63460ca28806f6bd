// The win32 backend's accessible object of a form's client area, taken in
// the form's own process as a reader's in-process hook would: children,
// texts, roles, states, screen locations, hit testing, navigation, the
// default action on the loop's next turn, and an object that outlives its
// window answering "disconnected".
#include <gtest/gtest.h>

#include <string>

#include "framework/app/Application.h"
#include "framework/controls/BitBtn.h"
#include "framework/controls/Form.h"
#include "framework/controls/Label.h"
#include "framework/platform/Display.h"

#include <windows.h>
#include <oleacc.h>

namespace fw::test {
namespace {

VARIANT Child(long id) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

std::wstring Text(IAccessible* object, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), long id) {
  BSTR text = nullptr;
  if ((object->*get)(Child(id), &text) != S_OK) return L"(none)";
  std::wstring out(text, ::SysStringLen(text));
  ::SysFreeString(text);
  return out;
}

long Number(IAccessible* object, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), long id) {
  VARIANT out;
  ::VariantInit(&out);
  if ((object->*get)(Child(id), &out) != S_OK || out.vt != VT_I4) return -1;
  return out.lVal;
}

TEST(Win32Accessible, ClientAreaAnswersAsAReaderAsks) {
  InitApplication();
  std::string error;
  auto backend = CreateNativeBackend(error);
  ASSERT_TRUE(backend) << error;
  Application->SetBackend(std::move(backend));
  auto* form = Create<TForm>(Application);
  form->SetBounds(50, 60, 300, 120);
  form->SetCaption("Reader");
  auto* label = Create<TLabel>(form);
  label->SetParent(form);
  label->SetBounds(10, 10, 100, 16);
  label->SetCaption("&Address");
  auto* next = Create<TButton>(form);
  next->SetParent(form);
  next->SetBounds(20, 50, 75, 25);
  next->SetCaption("&Next >");
  next->SetDefault(true);
  int clicks = 0;
  next->OnClick = [&](TComponent*) { ++clicks; };
  form->Show();
  Application->ProcessMessages();
  auto native = reinterpret_cast<::HWND>(static_cast<uintptr_t>(Application->Backend().NativeWindowId(form->Handle())));
  ASSERT_NE(native, nullptr);

  IAccessible* object = nullptr;
  ASSERT_EQ(::AccessibleObjectFromWindow(native, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                         reinterpret_cast<void**>(&object)),
            S_OK);
  ASSERT_NE(object, nullptr);
  long count = 0;
  EXPECT_EQ(object->get_accChildCount(&count), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Text(object, &IAccessible::get_accName, CHILDID_SELF), L"Reader");
  EXPECT_EQ(Number(object, &IAccessible::get_accRole, CHILDID_SELF), ROLE_SYSTEM_CLIENT);
  EXPECT_EQ(Text(object, &IAccessible::get_accName, 1), L"Address");
  EXPECT_EQ(Number(object, &IAccessible::get_accRole, 1), ROLE_SYSTEM_STATICTEXT);
  EXPECT_EQ(Text(object, &IAccessible::get_accName, 2), L"Next >");
  EXPECT_EQ(Number(object, &IAccessible::get_accRole, 2), ROLE_SYSTEM_PUSHBUTTON);
  EXPECT_EQ(Text(object, &IAccessible::get_accKeyboardShortcut, 2), L"Alt+N");
  EXPECT_EQ(Text(object, &IAccessible::get_accDefaultAction, 2), L"Press");
  const long state = Number(object, &IAccessible::get_accState, 2);
  EXPECT_EQ(state & (STATE_SYSTEM_DEFAULT | STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_UNAVAILABLE),
            STATE_SYSTEM_DEFAULT | STATE_SYSTEM_FOCUSABLE);
  // A child id past the end is refused; children are simple elements.
  BSTR none = nullptr;
  EXPECT_EQ(object->get_accName(Child(3), &none), E_INVALIDARG);
  IDispatch* child = nullptr;
  EXPECT_EQ(object->get_accChild(Child(1), &child), S_FALSE);
  EXPECT_EQ(child, nullptr);

  // Where the button is on the screen, and what lies at a point.
  POINT origin{0, 0};
  ::ClientToScreen(native, &origin);
  long left = 0, top = 0, width = 0, height = 0;
  EXPECT_EQ(object->accLocation(&left, &top, &width, &height, Child(2)), S_OK);
  EXPECT_EQ(left, origin.x + 20);
  EXPECT_EQ(top, origin.y + 50);
  EXPECT_EQ(width, 75);
  EXPECT_EQ(height, 25);
  VARIANT hit;
  EXPECT_EQ(object->accHitTest(origin.x + 50, origin.y + 60, &hit), S_OK);
  EXPECT_EQ(hit.vt, VT_I4);
  EXPECT_EQ(hit.lVal, 2);
  EXPECT_EQ(object->accHitTest(origin.x + 250, origin.y + 100, &hit), S_OK);
  EXPECT_EQ(hit.lVal, CHILDID_SELF);
  EXPECT_EQ(object->accHitTest(origin.x - 5, origin.y - 5, &hit), S_FALSE);

  // Navigation among the children.
  VARIANT to;
  EXPECT_EQ(object->accNavigate(NAVDIR_FIRSTCHILD, Child(CHILDID_SELF), &to), S_OK);
  EXPECT_EQ(to.lVal, 1);
  EXPECT_EQ(object->accNavigate(NAVDIR_NEXT, Child(1), &to), S_OK);
  EXPECT_EQ(to.lVal, 2);
  EXPECT_EQ(object->accNavigate(NAVDIR_NEXT, Child(2), &to), S_FALSE);
  EXPECT_EQ(object->accNavigate(NAVDIR_LASTCHILD, Child(CHILDID_SELF), &to), S_OK);
  EXPECT_EQ(to.lVal, 2);

  // The default action runs on the loop's next turn; a text has none.
  EXPECT_EQ(object->accDoDefaultAction(Child(2)), S_OK);
  EXPECT_EQ(clicks, 0);
  Application->ProcessMessages();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(object->accDoDefaultAction(Child(1)), DISP_E_MEMBERNOTFOUND);
  next->SetEnabled(false);
  EXPECT_NE(Number(object, &IAccessible::get_accState, 2) & STATE_SYSTEM_UNAVAILABLE, 0);
  EXPECT_EQ(object->accDoDefaultAction(Child(2)), E_FAIL);

  // The window goes; the reader still holds the object.
  DoneApplication();
  EXPECT_EQ(object->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
  object->Release();
}

}  // namespace
}  // namespace fw::test
