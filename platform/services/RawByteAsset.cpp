/*
 * Reads a whole file into memory in one go, after checking its length, and names the asset after
 * it.
 */
#include "platform/services/RawByteAsset.h"

#include <fstream>
#include <utility>

namespace platform {

RawByteAsset::RawByteAsset(std::vector<std::uint8_t> bytes, std::string name)
    : bytes_(std::move(bytes)) {
    SetName(std::move(name));
}

Ref<RawByteAsset> RawByteAsset::LoadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // tellg gives -1 on failure. A file of exactly kMaxFileSize still loads.
    if (size < 0 || static_cast<unsigned long long>(size) > kMaxFileSize) return {};
    in.seekg(0, std::ios::beg);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // An empty file skips the read and gives an asset of zero bytes.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
    std::string name = path;
    if (auto slash = name.find_last_of("/\\"); slash != std::string::npos)
        name = name.substr(slash + 1);
    // "art/clip.tar.gz" becomes "clip.tar"; ".gif" keeps its leading dot.
    if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
        name = name.substr(0, dot);
    return AssetStore::Create<RawByteAsset>(std::move(bytes), std::move(name));
}

}  // namespace platform
