#include "editor/writer.hpp"

#include "platform/error.hpp"
#include "platform/files.hpp"
#include "platform/writing.hpp"
#include "sound/wavimage.hpp"

#include <cerrno>
#include <limits>

namespace yp {

std::string entryNameField(const std::string& internalName) {
    const std::size_t length = (internalName.size() + 1 + 3) / 4 * 4;
    std::string field = internalName;
    field.resize(length, '\0');
    return field;
}

FastFileLayout layoutFastFile(const std::vector<EditorRow>& rows, const std::string& currentFile,
                              const std::string& path) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::int64_t dirsize = 0;
    std::int64_t datasize = 0;
    FastFileLayout layout;
    layout.dataoffset.reserve(rows.size());
    for (const auto& row : rows) {
        if (row.fileSize < 0) throw IoError::readBeyondEnd(row.kind == RowKind::Entry ? currentFile : row.wav.source);
        layout.dataoffset.push_back(std::int32_t(std::min(datasize, kMax)));
        dirsize += 8 + std::int64_t(entryNameField(row.internalName()).size());
        datasize += row.fileSize;
        // Every position in the file must stay a signed 32-bit number for readers to reach it.
        if (rows.size() > std::size_t(kMax) || 20 + dirsize + datasize > kMax)
            throw IoError::fromErrno("write", path, EFBIG);
    }
    layout.count = std::int32_t(rows.size());
    layout.dirsize = std::int32_t(dirsize);
    layout.datasize = std::int32_t(datasize);
    return layout;
}

namespace {

// The WAV image a file row writes. Its file is walked again at save time: a file that changed
// since it was added so that its image is no longer the row's length would make every later
// offset wrong, so the save is refused before anything is written.
wavimage::WavImage fileRowImage(const EditorRow& row) {
    const File wav(row.wav.source, File::Mode::Read);
    if (wav.size() < row.fileSize) throw IoError::readBeyondEnd(row.wav.source);
    const wavimage::WavImage image = wavimage::examine(wav);
    if (image.length != row.fileSize)
        throw Refused(row.wav.source + " has changed since it was added: it now holds a WAV of " +
                      std::to_string(image.length) + " bytes, not " + std::to_string(row.fileSize) +
                      ". Remove it and add it again.");
    return image;
}

} // namespace

void WriteFastFile(const std::vector<EditorRow>& rows, const std::string& currentFile, const std::string& path) {
    const FastFileLayout layout = layoutFastFile(rows, currentFile, path);
    std::vector<wavimage::WavImage> images(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == RowKind::File) images[i] = fileRowImage(rows[i]);

    // Header and entry table: small, proportional to the number of rows.
    std::string head(20, '\0');
    auto put32 = [](std::string& out, std::size_t at, std::int32_t v) {
        writeLE32(reinterpret_cast<unsigned char*>(out.data() + at), v);
    };
    head.replace(0, 4, "RFFL");
    put32(head, 8, layout.count);
    put32(head, 12, layout.dirsize);
    put32(head, 16, layout.datasize);
    head.reserve(20 + std::size_t(layout.dirsize));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t at = head.size();
        head.append(8, '\0');
        put32(head, at, layout.dataoffset[i]);
        put32(head, at + 4, std::int32_t(rows[i].fileSize));
        head += entryNameField(rows[i].internalName());
    }

    const files::FolderLock lock(files::parentDir(path));
    files::atomicReplace(path, [&](File& out) {
        out.append(head);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const EditorRow& row = rows[i];
            if (row.kind == RowKind::File) {
                const File wav(row.wav.source, File::Mode::Read);
                wavimage::appendImage(out, wav, images[i]);
            } else {
                const File source(currentFile, File::Mode::Read);
                out.appendRange(source, row.wav.entryoffset, row.fileSize);
            }
        }
    });
}

} // namespace yp
