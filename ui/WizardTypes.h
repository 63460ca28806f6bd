#pragma once
// Types shared by the wizard control, its pages, its buttons and their
// painted parts.
#include <cstdint>
#include <functional>

#include "framework/controls/Control.h"
#include "framework/core/Exception.h"
#include "framework/graphics/Canvas.h"

namespace ui {

class TWizard;
class TWizardCustomPage;

class EWizardError : public fw::Exception {
 public:
  using Exception::Exception;
};

enum TWizardButtonKind : uint8_t { bkStart, bkLast, bkBack, bkNext, bkFinish, bkCancel, bkHelp };
constexpr int kWizardButtonKindCount = 7;

// One byte, kind n being bit n.
using TWizardButtonSet = uint8_t;
constexpr TWizardButtonSet kAllButtons = 127;
constexpr TWizardButtonSet ButtonBit(TWizardButtonKind kind) {
  return static_cast<TWizardButtonSet>(1u << kind);
}
constexpr bool HasButton(TWizardButtonSet set, TWizardButtonKind kind) { return (set & ButtonBit(kind)) != 0; }
constexpr TWizardButtonSet WithButton(TWizardButtonSet set, TWizardButtonKind kind, bool on) {
  return static_cast<TWizardButtonSet>(on ? (set | ButtonBit(kind)) : (set & ~ButtonBit(kind)));
}

// The two side values of the framework's alignment type.
enum TWizardLeftRight : uint8_t { alLeft = fw::alLeft, alRight = fw::alRight };

enum TWizardImageAlignment : uint8_t { iaLeft, iaRight, iaCenter, iaStretch };
using TWizardImageLeftRight = TWizardImageAlignment;  // iaLeft or iaRight only
enum TWizardImageLayout : uint8_t { ilTop, ilBottom, ilCenter, ilStretch, ilTile };

using TWizardChangePageEvent = std::function<void(TWizardCustomPage* sender, TWizardCustomPage* from_page)>;
using TWizardPageClickEvent = std::function<void(TWizardCustomPage* sender, bool& stop)>;
using TWizardPaintPageEvent = std::function<void(TWizardCustomPage* sender, fw::TCanvas& canvas, fw::TRect& rect)>;
using TWizardSelectPageEvent =
    std::function<void(TWizard* sender, TWizardCustomPage* from_page, TWizardCustomPage*& to_page)>;
using TWizardChangingPageEvent = std::function<void(TWizard* sender, TWizardCustomPage*& to_page)>;

// Geometry of the button bar.
constexpr int kDefaultButtonBarHeight = 42;
constexpr int kButtonHeight = 25;

}  // namespace ui
