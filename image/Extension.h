#pragma once
// One GIF extension block: its kind, the header bytes as read and the data
// sub-blocks (one string each, in order).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace img {

class TGIFReader;

enum class TExtensionType {
  etGraphicControl = 0,
  etPlainText = 1,
  etApplication = 2,
  etComment = 3
};

class TExtension {
 public:
  explicit TExtension(TExtensionType type);

  // Reads the block after its label. A label this reader does not know is
  // skipped by its sub-blocks (every extension is framed that way, so the
  // blocks after it stay in step) and gives nullptr.
  static std::unique_ptr<TExtension> Read(uint8_t label, TGIFReader& reader);
  // A graphic control block (delay in hundredths of a second).
  static std::unique_ptr<TExtension> GraphicControl(bool transparent, int transparent_index,
                                                    int delay, int disposal);

  TExtensionType Type() const { return type_; }
  uint8_t Label() const;
  const std::vector<uint8_t>& Header() const { return header_; }
  void SetHeader(std::vector<uint8_t> header) { header_ = std::move(header); }
  const std::vector<std::string>& Data() const { return data_; }
  void SetData(std::vector<std::string> data) { data_ = std::move(data); }

  // Graphic control fields (0 when the header is shorter than a graphic control block).
  uint8_t Packed() const { return HeaderByte(1); }
  int Delay() const { return HeaderByte(2) | (HeaderByte(3) << 8); }
  int TransparentIndex() const { return HeaderByte(4); }
  bool HasTransparency() const { return (Packed() & 1) != 0; }
  int Disposal() const { return (Packed() >> 2) & 7; }

  // A loop extension ("NETSCAPE2.0" / "ANIMEXTS1.0" with a first sub-block
  // that starts with 1): true and the repeat count, at most 30000.
  bool LoopCount(int& count) const;

  void Write(std::vector<uint8_t>& out) const;

 private:
  void ReadSizedHeader(TGIFReader& reader);
  uint8_t HeaderByte(size_t index) const { return index < header_.size() ? header_[index] : 0; }

  TExtensionType type_;
  std::vector<uint8_t> header_;
  std::vector<std::string> data_;
};

}  // namespace img
