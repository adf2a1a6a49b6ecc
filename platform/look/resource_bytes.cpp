#include "platform/look/resource_bytes.h"

#include <QResource>

namespace platform {

QByteArray ResourceBytes(const QString& path) {
    const QResource resource(path);
    if (!resource.isValid())
        return {};
    if (resource.compressionAlgorithm() != QResource::NoCompression)
        return resource.uncompressedData();
    // Resources live as long as the program, so the array may point into them.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size());
}

}  // namespace platform
