#pragma once

#include <QString>

// A memory-mapped view of a file, kept by the PDF backend's document wrapper.
// On this platform the view always stays empty.
class MemoryMappedFile
{
public:
    MemoryMappedFile() = default;
    ~MemoryMappedFile() = default;

    MemoryMappedFile(const MemoryMappedFile &) = delete;
    MemoryMappedFile &operator=(const MemoryMappedFile &) = delete;

    void map(const QString &path) { Q_UNUSED(path) }
    void unmap() { }
    const char *data() const { return m_data; }
    quint64 length() const { return m_length; }

private:
    const char *m_data = nullptr;
    quint64 m_length = 0;
};
