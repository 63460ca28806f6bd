#pragma once
// Pictures: the abstract graphic, the picture that holds one, and the registry
// of graphic classes so that stored picture data can name its class.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Component.h"
#include "framework/core/Types.h"

namespace fw {

class TCanvas;
class TStream;

enum class TProgressStage { psStarting, psRunning, psEnding };

class TGraphic : public TPersistent {
 public:
  using TChangeEvent = std::function<void(TGraphic* sender)>;
  using TProgressEvent = std::function<void(TGraphic* sender, TProgressStage stage, int percent,
                                            const std::string& message)>;

  std::string ClassName() const override { return "TGraphic"; }
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetWidth(int value) = 0;
  virtual void SetHeight(int value) = 0;
  virtual bool Empty() const = 0;
  virtual bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool value);

  // Draws the graphic stretched into rect.
  virtual void Draw(TCanvas& canvas, const TRect& rect) const = 0;
  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) const = 0;
  // The stored form of a picture inside a form definition; by default the
  // same as the stream form.
  virtual void ReadData(TStream& stream) { LoadFromStream(stream); }
  virtual void WriteData(TStream& stream) const { SaveToStream(stream); }
  void LoadFromFile(const std::string& file_name);
  void SaveToFile(const std::string& file_name) const;
  virtual std::unique_ptr<TGraphic> Clone() const = 0;

  TChangeEvent OnChange;
  TProgressEvent OnProgress;

 protected:
  void Changed() {
    if (OnChange) OnChange(this);
  }
  void Progress(TProgressStage stage, int percent, const std::string& message) {
    if (OnProgress) OnProgress(this, stage, percent, message);
  }
  bool transparent_ = false;
};

// Class registry: stored pictures name their class ("TBitmap", "TGIFImage", ...).
using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;
void RegisterGraphicClass(const std::string& class_name, TGraphicFactory factory);
void UnregisterGraphicClass(const std::string& class_name);
std::unique_ptr<TGraphic> CreateGraphic(const std::string& class_name);  // null when unknown
// File formats by extension (without the dot, any case).
void RegisterFileFormat(const std::string& extension, const std::string& description,
                        const std::string& class_name);
std::string GraphicClassForExtension(const std::string& extension);  // empty when unknown
std::string FileFormatDescription(const std::string& extension);
// Clipboard formats by name; the same name gives the same number.
unsigned RegisterClipboardFormat(const std::string& name);

// Holds at most one graphic of any class.
class TPicture : public TPersistent {
 public:
  TPicture() = default;
  std::string ClassName() const override { return "TPicture"; }
  TGraphic* Graphic() const { return graphic_.get(); }
  void SetGraphic(std::unique_ptr<TGraphic> graphic);
  void Assign(const TPersistent* source) override;  // copies another picture's graphic
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }
  // Stored form: the class name as a length-prefixed string (one length byte),
  // then the graphic's own ReadData. An unknown class raises EInvalidGraphic
  // "Unknown picture file extension (<name>)"; an empty name clears the picture.
  void ReadData(TStream& stream);
  void WriteData(TStream& stream) const;
  // Picks the class by the file's extension; unknown extensions raise
  // EInvalidGraphic "Unknown picture file extension (.<ext>)".
  void LoadFromFile(const std::string& file_name);

  std::function<void(TPicture* sender)> OnChange;

 private:
  void Changed() {
    if (OnChange) OnChange(this);
  }
  std::unique_ptr<TGraphic> graphic_;
};

}  // namespace fw
