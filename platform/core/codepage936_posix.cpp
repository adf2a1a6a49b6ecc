#include "platform/core/codepage936.h"

#include "platform/core/codepage936_bytes.h"

#include <iconv.h>
#include <QByteArray>

#include <array>

namespace platform {

namespace {

// Owns one conversion descriptor so that it is closed on every path.
class Iconv {
  public:
    Iconv() : handle_(iconv_open("UTF-32LE", "CP936")) {}
    ~Iconv() {
        if (valid()) {
            iconv_close(handle_);
        }
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return handle_; }

  private:
    iconv_t handle_;
};

}  // namespace

QString Chr(int code) {
    if (code >= 0 && code <= 127) {
        return QString(QChar(char16_t(code)));
    }
    QByteArray bytes = codepage936::BytesOf(code);

    Iconv converter;
    if (!converter.valid()) {
        codepage936::ThrowNotACharacter(code, bytes);
    }
    std::array<unsigned char, 8> out{};
    char* in = bytes.data();
    size_t inLeft = size_t(bytes.size());
    char* outPtr = reinterpret_cast<char*>(out.data());
    size_t outLeft = sizeof(out);
    // A lone lead byte only fails when the converter is told the input has ended.
    if (iconv(converter.get(), &in, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0 ||
        iconv(converter.get(), nullptr, nullptr, &outPtr, &outLeft) == size_t(-1)) {
        codepage936::ThrowNotACharacter(code, bytes);
    }
    if (sizeof(out) - outLeft != 4) {
        codepage936::ThrowNotACharacter(code, bytes);
    }
    const char32_t character =
        char32_t(out[0]) | char32_t(out[1]) << 8 | char32_t(out[2]) << 16 | char32_t(out[3]) << 24;
    return QString::fromUcs4(&character, 1);
}

}  // namespace platform
