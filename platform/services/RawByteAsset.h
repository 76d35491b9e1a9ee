#pragma once
// A raw byte asset: a file's bytes kept as they are, for code that decodes them itself (a GIF).
//
// Made from bytes in memory, or loaded from a file with LoadFromFile. A file that cannot be
// opened or read gives a missing reference and logs nothing; the caller decides what to say.
// Files above kMaxFileSize are refused the same way rather than read into memory.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"

namespace platform {

class RawByteAsset : public Asset {
  public:
    static constexpr std::size_t kMaxFileSize = std::size_t(256) << 20;  // bytes

    RawByteAsset() = default;
    explicit RawByteAsset(std::vector<std::uint8_t> bytes, std::string name = {});

    // A new asset with the file's bytes, named after the file; missing when the file cannot be
    // read. The caller owns the asset.
    static Ref<RawByteAsset> LoadFromFile(const std::string& path);

    std::span<const std::uint8_t> Bytes() const { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace platform
