#include "platform/db/mdxstorage.h"

#include "platform/db/mdxerror.h"

#include <QFile>
#include <cstring>

namespace db {

namespace {

class FileStorage : public MdxStorage {
public:
    explicit FileStorage(const QString &path) : file_(path) {}

    bool open(bool create)
    {
        // Unbuffered: a write reaches the file when it returns, which is what other processes see.
        QIODevice::OpenMode mode = QIODevice::ReadWrite | QIODevice::Unbuffered;
        if (create)
            mode |= QIODevice::Truncate;
        return file_.open(mode);
    }

    void read(qint64 offset, char *data, qint64 len) override
    {
        if (!file_.seek(offset) || file_.read(data, len) != len)
            throw IndexError(IndexError::Damaged,
                             QStringLiteral("El índice %1 está dañado: falta el bloque de la posición %2.")
                                 .arg(file_.fileName())
                                 .arg(offset));
    }

    void write(qint64 offset, const char *data, qint64 len) override
    {
        if (!file_.seek(offset) || file_.write(data, len) != len)
            throw IndexError(IndexError::Io, QStringLiteral("No se ha podido escribir el índice %1: %2.")
                                                  .arg(file_.fileName(), file_.errorString()));
    }

    qint64 size() override { return file_.size(); }

    void resize(qint64 size) override
    {
        if (!file_.resize(size))
            throw IndexError(IndexError::Io, QStringLiteral("No se ha podido cambiar el tamaño del índice %1: %2.")
                                                  .arg(file_.fileName(), file_.errorString()));
    }

private:
    QFile file_;
};

} // namespace

std::unique_ptr<MdxStorage> openMdxFileStorage(const QString &path, bool create)
{
    auto storage = std::make_unique<FileStorage>(path);
    if (!storage->open(create))
        throw IndexError(IndexError::Io, QStringLiteral("No se ha podido abrir el índice %1.").arg(path));
    return storage;
}

void MemoryMdxStorage::read(qint64 offset, char *data, qint64 len)
{
    if (offset < 0 || offset + len > bytes.size())
        throw IndexError(IndexError::Damaged,
                         QStringLiteral("El índice está dañado: falta el bloque de la posición %1.").arg(offset));
    std::memcpy(data, bytes.constData() + offset, static_cast<size_t>(len));
}

void MemoryMdxStorage::write(qint64 offset, const char *data, qint64 len)
{
    if (failWrite && failWrite(offset, len))
        throw IndexError(IndexError::Io, QStringLiteral("No se ha podido escribir el índice: disco lleno."));
    if (offset + len > bytes.size())
        bytes.resize(offset + len, '\0');
    std::memcpy(bytes.data() + offset, data, static_cast<size_t>(len));
}

void MemoryMdxStorage::resize(qint64 size)
{
    bytes.resize(size, '\0');
}

} // namespace db
