#include "storage/CustomIconFile.h"

#include "storage/RegularFileReader.h"

namespace Quorvel::CustomIconFile {

std::optional<QByteArray> read(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    try {
        RegularFileReader reader(path, RegularFileReader::FinalLink::follow, maxBytes);
        return reader.readAll();
    } catch (const FileError &) {
        // A missing or unusable icon only means the logo or the symbol shows instead.
        return std::nullopt;
    }
}

} // namespace Quorvel::CustomIconFile
