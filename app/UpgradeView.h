#pragma once
// The view operations through which the upgrade form's handlers act on its
// controls, its wizard and the application. The handlers keep no state of
// their own: everything they decide lives in the controls named here.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/Firmware.h"
#include "app/UpgradePage.h"

#include "ui/WizardTypes.h"

// The controls the handlers touch, by their names on the form.
// LabelClosing (transfer page) and LabelSupportLog (result page) carry the
// close notice and the support log's path.
enum class TViewControl {
  Label5, Label6, Label9, Label11, Label12, Label16, Label17, Label18, Edit1, Memo1, LabelClosing, LabelSupportLog
};

// The three one-item radio groups: Ethernet, custom address, flashing lights.
enum class TViewOption { RadioGroup1, RadioGroup2, RadioGroup3 };

class UpgradeView {
 public:
  virtual ~UpgradeView() = default;

  virtual void SetVisible(TViewControl control, bool visible) = 0;
  virtual void SetCaption(TViewControl label, const std::string& caption) = 0;
  virtual std::string Text(TViewControl edit) const = 0;
  virtual void SetText(TViewControl edit, const std::string& text) = 0;
  virtual void SetTop(TViewControl label, int top) = 0;
  virtual void Focus(TViewControl control) = 0;

  // ItemIndex -1: unchecks the item, runs no handler.
  virtual void ClearItemIndex(TViewOption option) = 0;
  virtual bool Checked(TViewOption option) const = 0;
  // Checking an unchecked item selects it and runs the group's OnClick
  // before returning; unchecking runs nothing.
  virtual void SetChecked(TViewOption option, bool checked) = 0;

  // VisibleButtons of the result page.
  virtual void SetResultButtons(ui::TWizardButtonSet buttons) = 0;
  // EnabledButtons of the active page.
  virtual ui::TWizardButtonSet EnabledButtons() const = 0;
  virtual void SetEnabledButtons(ui::TWizardButtonSet buttons) = 0;
  virtual void ActivatePage(TUpgradePage page) = 0;
  virtual void SelectNextPage() = 0;
  virtual void SelectFirstPage() = 0;
  virtual void SelectLastPage() = 0;

  virtual void SetProgressMaximum(int32_t maximum) = 0;
  virtual void SetProgressPosition(int32_t position) = 0;

  virtual void ShowMessageBox(const std::string& text) = 0;
  // A box with the stop icon, owned by the form.
  virtual void ShowErrorBox(const std::string& text) = 0;
  // A wait on the modem (nests): the user's input is dropped, not replayed
  // when it ends; Cancel and the close button are kept and act once it
  // ends (while Connect waits, at once); the window stays painted.
  virtual void BeginWait() = 0;
  virtual void EndWait() = 0;
  // Runs `handler` at once when the user asks to close during a wait (the
  // request itself is kept); an empty handler stops watching.
  virtual void WatchCloseRequest(std::function<void()> handler) = 0;
  // Takes back a close kept during the last wait: true when there was one,
  // which then does not happen.
  virtual bool TakeCloseRequest() = 0;
  // Paints what has changed now.
  virtual void Update() = 0;
  // Sleeps; within a wait the window stays painted, and no other message
  // is processed.
  virtual void Pause(int milliseconds) = 0;
  // Starts a program through the shell's "open", owned by the form's window.
  virtual void ShellOpen(const std::string& program) = 0;
  virtual void Terminate() = 0;

  // The firmware file's full path, and the build's pin (none: any file).
  virtual std::string FirmwarePath() const = 0;
  virtual std::optional<TFirmwarePin> FirmwarePin() const = 0;

  // The support log: one line of this run's record, written at once; and
  // where the log is.
  virtual void Log(const std::string& key, const std::string& value) = 0;
  virtual std::string LogPath() const = 0;
};
