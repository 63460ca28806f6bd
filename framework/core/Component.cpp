/*
 * Implements ownership and loading for components: each registers with its owner when built, the
 * owner deletes its children last-created first, and BeginLoading and EndLoading carry the loading
 * flag and Loaded calls down the ownership tree.
 */
#include "framework/core/Component.h"

#include <algorithm>

#include "framework/core/Exception.h"

namespace fw {

void TPersistent::Assign(const TPersistent* source) {
  std::string from = source ? source->ClassName() : "nil";
  // This class accepts no source; a null source is named nil in the message.
  throw EConvertError("Cannot assign a " + from + " to a " + ClassName());
}

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->InsertComponent(this);
}

TComponent::~TComponent() {
  state_ |= csDestroying;
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
  state_ |= csDestroying;
  // Last created first, each leaving the list itself.
  while (!components_.empty()) delete components_.back();
}

void TComponent::BeginLoading() {
  state_ |= csLoading;
  for (TComponent* c : components_) c->BeginLoading();
}

void TComponent::EndLoading() {
  state_ &= ~static_cast<unsigned>(csLoading);
  Loaded();
  // Loaded runs with the flag already cleared; children are walked over a copy, and any whose
  // loading has already ended are skipped.
  std::vector<TComponent*> children = components_;
  for (TComponent* c : children)
    if (c->IsLoading()) c->EndLoading();
}

void TComponent::Loaded() {}

TComponent* TComponent::FindComponent(const std::string& name) const {
  for (TComponent* c : components_)
    if (!name.empty() && c->Name() == name) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* child) { components_.push_back(child); }

void TComponent::RemoveComponent(TComponent* child) {
  components_.erase(std::remove(components_.begin(), components_.end(), child),
                    components_.end());
}

}  // namespace fw
