#pragma once
// PLACEHOLDER until the controls land: the form class the application shows.
namespace fw {
class TCustomForm {
 public:
  virtual ~TCustomForm() = default;
  virtual void Show() {}
};
}  // namespace fw
