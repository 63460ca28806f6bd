/*
 * Keeps the process-wide registry behind stored pictures. Graphic classes map by name to
 * factories; file formats map by extension, lower-cased without its leading dot, to a description
 * and class name; clipboard formats map by lower-cased name to numbers handed out from 0xC000
 * upward. Unregistering a class also drops every file format that named it. TGraphic's file load
 * and save wrap a file stream around the subclass's own stream methods.
 */
#include "framework/graphics/Graphic.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "framework/core/Stream.h"

namespace fw {
namespace {

// One registered extension: its description and the class that reads it.
struct FileFormat {
  std::string description;
  std::string class_name;
};

// The process-wide registry of graphic classes, file formats and clipboard
// formats; built by the registrars of each graphic class at start-up.
struct GraphicRegistry {
  std::map<std::string, TGraphicFactory> classes;
  std::map<std::string, FileFormat> formats;  // by lower-case extension
  std::map<std::string, unsigned> clipboard_formats;
  unsigned next_clipboard_format = 0xC000;  // the platform's first registered format
};

GraphicRegistry& Registry() {
  static GraphicRegistry registry;
  return registry;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// One leading dot is removed, then the text is lower-cased: ".BMP" becomes "bmp", while "..bmp"
// keeps one dot as ".bmp".
std::string NormalExtension(std::string extension) {
  if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
  return Lower(std::move(extension));
}

}  // namespace

void TGraphic::SetTransparent(bool value) {
  // Setting the same value again raises no change event.
  if (transparent_ == value) return;
  transparent_ = value;
  Changed();
}

void TGraphic::LoadFromFile(const std::string& file_name) {
  TFileStream stream(file_name, fmOpenRead);
  LoadFromStream(stream);
}

void TGraphic::SaveToFile(const std::string& file_name) const {
  TFileStream stream(file_name, fmCreate);
  SaveToStream(stream);
}

void RegisterGraphicClass(const std::string& class_name, TGraphicFactory factory) {
  // Registering a name a second time replaces the earlier factory.
  Registry().classes[class_name] = std::move(factory);
}

void UnregisterGraphicClass(const std::string& class_name) {
  GraphicRegistry& registry = Registry();
  registry.classes.erase(class_name);
  // After this, GraphicClassForExtension returns empty for that class's extensions.
  std::erase_if(registry.formats, [&](const auto& entry) { return entry.second.class_name == class_name; });
}

std::unique_ptr<TGraphic> CreateGraphic(const std::string& class_name) {
  GraphicRegistry& registry = Registry();
  auto it = registry.classes.find(class_name);
  // An empty factory counts as unknown, just like a missing name.
  if (it == registry.classes.end() || !it->second) return nullptr;
  return it->second();
}

void RegisterFileFormat(const std::string& extension, const std::string& description,
                        const std::string& class_name) {
  // Registering an extension again replaces both its description and its class.
  Registry().formats[NormalExtension(extension)] = {description, class_name};
}

std::string GraphicClassForExtension(const std::string& extension) {
  GraphicRegistry& registry = Registry();
  auto it = registry.formats.find(NormalExtension(extension));
  return it == registry.formats.end() ? std::string() : it->second.class_name;
}

std::string FileFormatDescription(const std::string& extension) {
  GraphicRegistry& registry = Registry();
  auto it = registry.formats.find(NormalExtension(extension));
  return it == registry.formats.end() ? std::string() : it->second.description;
}

unsigned RegisterClipboardFormat(const std::string& name) {
  GraphicRegistry& registry = Registry();
  // The platform compares format names without regard to case.
  std::string key = Lower(name);
  auto it = registry.clipboard_formats.find(key);
  if (it != registry.clipboard_formats.end()) return it->second;
  // Numbers are never reused: the first new name gets 0xC000 and the next 0xC001, while a repeat
  // in another case returns the earlier number.
  unsigned number = registry.next_clipboard_format++;
  registry.clipboard_formats.emplace(key, number);
  return number;
}

}  // namespace fw
