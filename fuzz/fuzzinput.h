// The bytes of a fuzz input, taken from the front: single bytes, raw values of any type and short
// texts. Whatever is asked past the end is zero (or empty).
#pragma once

#include <QString>

#include <cstdint>
#include <cstring>

class FuzzInput
{
public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : data(data), size(size) {}

    bool atEnd() const { return size == 0; }

    std::uint8_t byte()
    {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }

    // The next sizeof(T) bytes as they lie (a double's eight bytes give NaN, infinities, -0.0
    // and subnormals as often as ordinary values); false when fewer are left.
    template <typename T> bool take(T *value)
    {
        if (size < sizeof(T))
            return false;
        std::memcpy(value, data, sizeof(T));
        data += sizeof(T);
        size -= sizeof(T);
        return true;
    }

    // A length byte (up to 39) and that many bytes as UTF-8.
    QString rawText()
    {
        std::size_t length = byte() % 40;
        if (length > size)
            length = size;
        const QString text =
            QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(length));
        data += length;
        size -= length;
        return text;
    }

private:
    const std::uint8_t *data;
    std::size_t size;
};
