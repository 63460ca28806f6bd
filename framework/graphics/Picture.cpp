/*
 * A picture owns at most one graphic and swaps it only through SetGraphic, which hooks the
 * graphic's change callback and then calls Changed. Assign, ReadData and LoadFromFile each build a
 * new graphic first and hand it over only once it is complete, so a failure leaves the old graphic
 * in place. The stream form is one length byte, the graphic's class name, then the graphic's own
 * data; a zero length means no graphic and nothing follows.
 */
#include "framework/graphics/Graphic.h"

#include <cstdint>

#include "framework/core/Exception.h"
#include "framework/core/Stream.h"

namespace fw {

// Takes ownership; the move assignment destroys the previous graphic. Changed fires even when the
// new graphic is null.
void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
  graphic_ = std::move(graphic);
  // Changes inside the graphic are changes of the picture.
  if (graphic_) graphic_->OnChange = [this](TGraphic*) { Changed(); };
  Changed();
}

// A null source clears the picture; a picture or graphic source is cloned, so the two never share
// a graphic.
void TPicture::Assign(const TPersistent* source) {
  if (source == nullptr) {
    SetGraphic(nullptr);
  } else if (auto* picture = dynamic_cast<const TPicture*>(source)) {
    // Assigning a picture to itself does nothing; without this the graphic would be replaced by
    // its own clone and Changed would fire.
    if (picture == this) return;
    SetGraphic(picture->graphic_ ? picture->graphic_->Clone() : nullptr);
  } else if (auto* graphic = dynamic_cast<const TGraphic*>(source)) {
    SetGraphic(graphic->Clone());
  } else {
    // Any other source type goes to the base class's Assign.
    TPersistent::Assign(source);
  }
}

// A 7-character class name is stored as the byte 7 followed by those 7 characters, and the
// graphic's data comes after them.
void TPicture::ReadData(TStream& stream) {
  uint8_t length = 0;
  stream.ReadBuffer(&length, 1);
  std::string class_name(length, '\0');
  stream.ReadBuffer(class_name.data(), length);
  if (class_name.empty()) {
    SetGraphic(nullptr);
    return;
  }
  // An unknown name throws before anything changes, and the rest of the stream is left unread.
  std::unique_ptr<TGraphic> graphic = CreateGraphic(class_name);
  if (!graphic) throw EInvalidGraphic("Unknown picture file extension (" + class_name + ")");
  // The old graphic stays when the data is bad.
  graphic->ReadData(stream);
  SetGraphic(std::move(graphic));
}

// Mirrors ReadData: with no graphic it writes only a zero length byte.
void TPicture::WriteData(TStream& stream) const {
  std::string class_name = graphic_ ? graphic_->ClassName() : std::string();
  // One length byte: a longer name could not be read back.
  if (class_name.size() > 255) throw EInvalidGraphicOperation("Class name too long: " + class_name);
  auto length = static_cast<uint8_t>(class_name.size());
  stream.WriteBuffer(&length, 1);
  stream.WriteBuffer(class_name.data(), length);
  if (graphic_) graphic_->WriteData(stream);
}

// "a/b.bmp" gives "bmp"; for "dir.v1/pic" the dot comes before the last slash, so the extension is
// empty; for "pic." it is empty too.
void TPicture::LoadFromFile(const std::string& file_name) {
  size_t slash = file_name.find_last_of("/\\");
  size_t dot = file_name.find_last_of('.');
  std::string extension =
      dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string()
                                                                              : file_name.substr(dot + 1);
  std::string class_name = GraphicClassForExtension(extension);
  std::unique_ptr<TGraphic> graphic = class_name.empty() ? nullptr : CreateGraphic(class_name);
  // An empty extension, an extension with no class, or a class CreateGraphic cannot make all end
  // here, and the current graphic stays.
  if (!graphic) throw EInvalidGraphic("Unknown picture file extension (." + extension + ")");
  graphic->LoadFromFile(file_name);
  SetGraphic(std::move(graphic));
}

}  // namespace fw
