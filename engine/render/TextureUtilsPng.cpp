/*
 * Saves textures as PNG files below the data folder and loads them back. Saving encodes the
 * texture in memory, makes the folder, then hands the bytes to WriteWhole; loading by name
 * resolves the path and passes it to PngToTex2D. Failures come out in two ways, and callers must
 * expect both: a refused name, a file that won't open or an image that won't decode is logged and
 * ends the call, while folder and write failures and too short a file throw TextureFileError.
 */
#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureUtils.h"
#include "engine/store/DataFolderPath.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace engine {
namespace {

// A PNG's signature and its header chunk up to the height field.
constexpr std::size_t kPngHeaderBytes = 24;

// Describes errno as it stands at the call, so call it before anything else that may set errno.
std::string ErrnoText() {
    return std::generic_category().message(errno);
}

// Writes beside the target and renames over it, so a failed write never leaves half a file.
void WriteWhole(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // The suffix is appended to the whole name, so "a.png" becomes "a.png.partial" in the same
    // folder, which lets the rename below stay within one file system.
    std::filesystem::path partial = path;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) {
            throw TextureFileError("SaveTextureAsPNG: cannot write '" + partial.string() +
                                   "': " + ErrnoText());
        }
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Buffered bytes may reach the disk only here, so a full disk can first show on close. The
        // stream's error state is sticky, so the one check after it covers the write as well.
        out.close();
        if (!out) {
            // Taken before the clean-up, since removing the file may change errno.
            const std::string reason = ErrnoText();
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            throw TextureFileError("SaveTextureAsPNG: cannot write '" + partial.string() +
                                   "': " + reason);
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw TextureFileError("SaveTextureAsPNG: cannot replace '" + path.string() +
                               "': " + error.message());
    }
}

}  // namespace

void TextureUtils::SaveTextureAsPNG(const Texture2D* texture, std::string_view directoryName,
                                    std::string_view fileName) {
    if (!texture) {
        return;
    }
    Log::Format("SaveTextureAsPNG: texture.isReadable={0}", texture->isReadable());
    std::string reason;
    const auto path = PathBelowDataFolder(directoryName, fileName, reason);
    if (!path) {
        Log::Error(Log::Compose("SaveTextureAsPNG: refused: {0}; nothing written", reason));
        return;
    }
    // An unreadable texture has nothing to encode; EncodeToPNG has said so.
    const std::vector<std::uint8_t> bytes = texture->EncodeToPNG();
    if (bytes.empty()) {
        return;
    }
    std::error_code error;
    // A folder that already exists is not an error here, so only the error code is tested, not the
    // returned bool.
    std::filesystem::create_directories(path->parent_path(), error);
    if (error) {
        throw TextureFileError("SaveTextureAsPNG: cannot make the folder '" +
                               path->parent_path().string() + "': " + error.message());
    }
    WriteWhole(*path, bytes);
    Log::Format("SaveTextureAsPNG: path={0}", path->string());
}

Texture2D* TextureUtils::LoadTextureFromPNG(std::string_view directoryName,
                                            std::string_view fileName, bool markNonReadable) {
    std::string reason;
    const auto path = PathBelowDataFolder(directoryName, fileName, reason);
    if (!path) {
        Log::Error(Log::Compose("LoadTextureFromPNG: refused: {0}", reason));
        return nullptr;
    }
    return PngToTex2D(*path, markNonReadable);
}

Texture2D* TextureUtils::PngToTex2D(const std::filesystem::path& path, bool markNonReadable) {
    Log::Format("PngToTex2D: path={0}", path.string());
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Format("PngToTex2D: {0}", "cannot open '" + path.string() + "': " + ErrnoText());
        return nullptr;
    }
    std::vector<std::uint8_t> bytes;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw TextureFileError("PngToTex2D: cannot read '" + path.string() + "': " + ErrnoText());
    }
    // Eight signature bytes, then four each for chunk length, chunk type, width and height make
    // 24. An empty file therefore throws here, while a longer file that is no PNG gets as far as
    // LoadImage and ends in a null result.
    if (bytes.size() < kPngHeaderBytes) {
        throw TextureFileError("PngToTex2D: '" + path.string() + "' holds " +
                               std::to_string(bytes.size()) + " bytes, fewer than a PNG header");
    }
    // The decoder sets the size from the image itself, so a damaged header cannot make it
    // allocate more than a real image of the allowed size.
    Texture2D* texture = Texture2D::Create(1, 1);
    std::string failure;
    // The placeholder texture already exists at this point, so a failed decode has to destroy it
    // before returning null.
    if (!texture->LoadImage(bytes, markNonReadable, &failure)) {
        texture->DestroyImmediate();
        Log::Format("PngToTex2D: {0}", "cannot decode '" + path.string() + "': " + failure);
        return nullptr;
    }
    return texture;
}

}  // namespace engine
