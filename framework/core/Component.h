#pragma once
// Components: named objects with an owner that destroys them, a loading flag
// while their stored settings are applied, and Loaded() once that is over.
#include <functional>
#include <string>
#include <vector>

namespace fw {

class TPersistent {
 public:
  virtual ~TPersistent() = default;
  // Copies the state of source into this object; EConvertError
  // "Cannot assign a <source class> to a <class>" when the classes do not fit.
  virtual void Assign(const TPersistent* source);
  virtual std::string ClassName() const { return "TPersistent"; }
};

enum TComponentStateFlag : unsigned { csLoading = 1, csDestroying = 2, csDesigning = 4 };

class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  std::string ClassName() const override { return "TComponent"; }
  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  intptr_t Tag() const { return tag_; }
  void SetTag(intptr_t tag) { tag_ = tag; }

  unsigned ComponentState() const { return state_; }
  bool IsLoading() const { return (state_ & csLoading) != 0; }
  bool IsDestroying() const { return (state_ & csDestroying) != 0; }

  // Stored settings are applied between BeginLoading and EndLoading; EndLoading
  // calls Loaded() on this component and then on each owned component.
  void BeginLoading();
  void EndLoading();

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(static_cast<size_t>(index)); }
  TComponent* FindComponent(const std::string& name) const;

 protected:
  virtual void Loaded();
  // Destroys the owned components now; a destructor whose members the
  // children still use calls this first.
  void DestroyComponents();

 private:
  void InsertComponent(TComponent* child);
  void RemoveComponent(TComponent* child);

  TComponent* owner_ = nullptr;
  std::string name_;
  intptr_t tag_ = 0;
  unsigned state_ = 0;
  std::vector<TComponent*> components_;  // owned: destroyed with this component
};

// Creates a component owned by owner; the owner destroys it.
template <class T, class... Args>
T* Create(TComponent* owner, Args&&... args) {
  return new T(owner, std::forward<Args>(args)...);
}

}  // namespace fw
