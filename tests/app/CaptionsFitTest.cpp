// Every caption of the form is shown whole in the face that stands in for
// the form's own: each label's text, laid out exactly as the label lays it
// out, fits the label's box, and the box lies on its page; page titles end
// before the logo; button captions fit inside the button's frame. Labels
// are measured in every state that gives them other texts, and all of it
// at every display scale, with the glyphs of that scale.
#include <string>

#include "framework/controls/Image.h"
#include "framework/controls/Label.h"
#include "framework/graphics/Bitmap.h"
#include "framework/graphics/Canvas.h"
#include "framework/graphics/FontEngine.h"
#include "tests/app/FormFixture.h"
#include "ui/WizardCustomPage.h"
#include "ui/WizardPageHeader.h"

namespace apptest {
namespace {

// Reads a label's own DrawText flags, so the measuring wraps, expands tabs
// and strips accelerators exactly as its painting does.
struct LabelFlags : fw::TLabel {
  static unsigned Of(const fw::TLabel& label) { return (label.*(&LabelFlags::DrawTextFlags))(); }
};

// The extent of the text as the label lays it out in its width on the
// screen: the widest of its (wrapped) lines and the height of all of them,
// in device pixels, with the face of the scale, as a scaled canvas lays
// text out.
fw::TSize LaidOut(const fw::TLabel& label, const fw::TDisplayScale& scale, int device_width) {
  fw::TBitmap bitmap(1, 1);
  fw::TCanvas canvas(bitmap);
  fw::TFont font = label.Font();
  if (!scale.Identity()) font.SetHeight(fw::TFontEngine::Instance().DeviceHeight(font, scale.Dpi() / 24));
  canvas.SetFont(font);
  fw::TRect r = fw::Rect(0, 0, device_width, 0);
  canvas.DrawText(label.Caption(), r, LabelFlags::Of(label) | fw::DT_CALCRECT);
  return {r.Width(), r.Height()};
}

int TextWidth(const fw::TFont& font, const std::string& text, const fw::TDisplayScale& scale) {
  fw::TBitmap bitmap(1, 1);
  fw::TCanvas canvas(bitmap);
  canvas.SetScale(scale);
  canvas.SetFont(font);
  return canvas.TextWidth(text);
}

fw::TImage* Logo(ui::TWizardCustomPage* page) {
  for (int i = 0; i < page->ControlCount(); ++i)
    if (auto* image = dynamic_cast<fw::TImage*>(page->Controls(i))) return image;
  return nullptr;
}

// The greetings that change captions (the result page's message); null
// measures the form as stored.
struct CaptionState {
  const char* name;
  const char* greeting;
};

// The screen's dpi: 1, 1.25, 1.5, 1.75, 2, 2.5 and 3 times 96.
class CaptionsFitTest : public FormTest, public ::testing::WithParamInterface<int> {
 protected:
  int Dpi() const override { return GetParam(); }
  const fw::TDisplayScale& Scale() const { return form_->DisplayScale(); }
};

TEST_P(CaptionsFitTest, EveryLabelShowsItsWholeText) {
  ASSERT_EQ(Scale().Dpi(), GetParam());
  int measured = 0;
  for (CaptionState state : {CaptionState{"as stored", nullptr}, CaptionState{"upgrade due", "Welcome to Hollin"},
                             CaptionState{"up to date", "Welcome to Hollin B07"},
                             CaptionState{"wrong modem", "login: "}}) {
    if (state.greeting) form_->Telnet1DataIn(form_->Telnet1, state.greeting);
    for (int p = 0; p < form_->Wizard1->PageCount(); ++p) {
      GoToPage(TUpgradePage(p));  // a page has its size only while it is shown
      ui::TWizardCustomPage* page = form_->Wizard1->ActivePage();
      for (int i = 0; i < page->ControlCount(); ++i) {
        const auto* label = dynamic_cast<const fw::TLabel*>(page->Controls(i));
        if (!label) continue;
        ++measured;
        const fw::TPoint at = label->FormOrigin(), page_at = page->FormOrigin();
        const fw::TRect box = Scale().ToDevice(fw::Bounds(at.X, at.Y, label->Width(), label->Height()));
        const fw::TRect page_box = Scale().ToDevice(fw::Bounds(page_at.X, page_at.Y, page->ClientWidth(), page->ClientHeight()));
        fw::TSize text = LaidOut(*label, Scale(), box.Width());
        SCOPED_TRACE(std::string(state.name) + ", " + page->Name() + "." + label->Name() + " \"" + label->Caption() +
                     "\": text " + std::to_string(text.cx) + " x " + std::to_string(text.cy) + " in a box " +
                     std::to_string(box.Width()) + " x " + std::to_string(box.Height()));
        EXPECT_LE(text.cx, box.Width()) << "a line is cut at the right";
        EXPECT_LE(text.cy, box.Height()) << "lines are cut at the bottom";
        // Where the text is painted: left-aligned or centred in the box.
        int left = box.Left + (label->Alignment() == fw::taCenter ? (box.Width() - text.cx) / 2 : 0);
        EXPECT_TRUE(left >= page_box.Left && box.Top >= page_box.Top && left + text.cx <= page_box.Right &&
                    box.Top + text.cy <= page_box.Bottom)
            << "the text reaches out of its page " << page_box.Width() << " x " << page_box.Height();
      }
    }
  }
  EXPECT_GT(measured, 0);
}

TEST_P(CaptionsFitTest, HeaderTextsEndBeforeTheLogoAndButtonCaptionsFit) {
  for (int p = 0; p < form_->Wizard1->PageCount(); ++p) {
    ui::TWizardCustomPage* page = form_->Wizard1->Pages().Items(p);
    fw::TImage* logo = Logo(page);
    ASSERT_NE(logo, nullptr) << page->Name();
    ui::TWizardPageHeader& header = page->Header();
    const fw::TRect band = fw::Rect(0, 0, page->ClientWidth(), header.Height());
    for (ui::TWizardPageTitle* title : {&header.Title(), &header.Subtitle()}) {
      fw::TBitmap bitmap(1, 1);
      fw::TCanvas canvas(bitmap);
      canvas.SetScale(Scale());
      fw::UseFont(canvas, title->Font());
      // Left-aligned, from where the anchors put the text.
      int right = title->TextBounds(canvas, band).Left + canvas.TextWidth(title->Text());
      EXPECT_LE(right, logo->Left()) << page->Name() << ": " << title->Text();
    }
  }
  // The caption sits inside the default outline and the two bevels.
  for (int k = 0; k < ui::kWizardButtonKindCount; ++k) {
    fw::TBitBtn* button = Button(ui::TWizardButtonKind(k));
    EXPECT_LE(TextWidth(button->Font(), fw::StripAccelChars(button->Caption()), Scale()), button->Width() - 6)
        << button->Caption();
  }
}

INSTANTIATE_TEST_SUITE_P(Scale, CaptionsFitTest, ::testing::Values(96, 120, 144, 168, 192, 240, 288),
                         [](const ::testing::TestParamInfo<int>& info) { return "dpi" + std::to_string(info.param); });

}  // namespace
}  // namespace apptest
