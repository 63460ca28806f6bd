#pragma once
// UpgradeView over the real upgrade form: each operation is a property write
// on a named control, a wizard operation or an application call.
#include <memory>
#include <optional>

#include "app/UpgradeView.h"

class TSupportLog;

class TForm1;
namespace fw {
class TControl;
class TRadioGroup;
}  // namespace fw

class TFormView : public UpgradeView {
 public:
  explicit TFormView(TForm1& form);
  ~TFormView() override;

  void SetVisible(TViewControl control, bool visible) override;
  void SetCaption(TViewControl label, const std::string& caption) override;
  std::string Text(TViewControl edit) const override;
  void SetText(TViewControl edit, const std::string& text) override;
  void SetTop(TViewControl label, int top) override;
  void Focus(TViewControl control) override;

  void ClearItemIndex(TViewOption option) override;
  bool Checked(TViewOption option) const override;
  void SetChecked(TViewOption option, bool checked) override;

  void SetResultButtons(ui::TWizardButtonSet buttons) override;
  ui::TWizardButtonSet EnabledButtons() const override;
  void SetEnabledButtons(ui::TWizardButtonSet buttons) override;
  void ActivatePage(TUpgradePage page) override;
  void SelectNextPage() override;
  void SelectFirstPage() override;
  void SelectLastPage() override;

  void SetProgressMaximum(int32_t maximum) override;
  void SetProgressPosition(int32_t position) override;

  void ShowMessageBox(const std::string& text) override;
  void ShowErrorBox(const std::string& text) override;
  void BeginWait() override;
  void EndWait() override;
  void WatchCloseRequest(std::function<void()> handler) override;
  bool TakeCloseRequest() override;
  void Update() override;
  void Pause(int milliseconds) override;
  void ShellOpen(const std::string& program) override;
  void Terminate() override;

  std::string FirmwarePath() const override;
  std::optional<TFirmwarePin> FirmwarePin() const override;
  void Log(const std::string& key, const std::string& value) override;
  std::string LogPath() const override;

  // For tests: the folder the firmware is looked for in (empty: the
  // program's own), the pin in place of the build's, and the log's path.
  void SetFirmwareFolder(const std::string& folder) { firmware_folder_ = folder; }
  void SetFirmwarePin(std::optional<TFirmwarePin> pin) { pin_ = std::move(pin); }
  void SetLogPath(const std::string& path);

 private:
  fw::TControl* Control(TViewControl control) const;
  fw::TRadioGroup* Group(TViewOption option) const;

  TForm1& form_;
  std::string firmware_folder_;
  std::optional<TFirmwarePin> pin_ = BuildFirmwarePin();
  mutable std::optional<std::string> log_path_;
  std::unique_ptr<TSupportLog> log_;  // made by the first line logged
};
