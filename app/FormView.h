#pragma once
// UpgradeView over the real upgrade form: each operation is a property write
// on a named control, a wizard operation or an application call.
#include "app/UpgradeView.h"

class TForm1;
namespace fw {
class TControl;
class TRadioGroup;
}  // namespace fw

class TFormView : public UpgradeView {
 public:
  explicit TFormView(TForm1& form) : form_(form) {}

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
  void ActivatePage(int index) override;
  void SelectNextPage() override;
  void SelectFirstPage() override;
  void SelectLastPage() override;

  void SetProgressMaximum(int32_t maximum) override;
  void SetProgressPosition(int32_t position) override;

  void ShowMessageBox(const std::string& text) override;
  void BeginWait() override;
  void EndWait() override;
  void Update() override;
  void Pause(int milliseconds) override;
  void ShellOpen(const std::string& program) override;
  void Terminate() override;

 private:
  fw::TControl* Control(TViewControl control) const;
  fw::TRadioGroup* Group(TViewOption option) const;

  TForm1& form_;
};
